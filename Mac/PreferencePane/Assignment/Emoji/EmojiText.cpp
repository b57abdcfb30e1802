#include "Mac/PreferencePane/Assignment/Emoji/EmojiText.h"

#include <QLocale>

namespace prefpane::emojitext {

QString withUpperCaseFirstCharacter(const QString& text) {
  if (text.isEmpty()) return text;
  const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
  return QLocale().toUpper(text.left(first)) + text.mid(first);
}

std::string withUpperCaseFirstCharacter(const std::string& text) {
  return withUpperCaseFirstCharacter(QString::fromStdString(text)).toStdString();
}

QString localizedUpperCase(const std::string& text) { return QLocale().toUpper(QString::fromStdString(text)); }

}  // namespace prefpane::emojitext
