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

QFont emojiFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Noto Color Emoji")});
  font.setPixelSize(pixelSize);
  // No glyph from another font: the emoji font has none for the variation selector that
  // follows many emoji, and a fallback for it would end the emoji font's run mid-sequence.
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

}  // namespace prefpane::emojitext
