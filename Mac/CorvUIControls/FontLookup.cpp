/*
 * Turns a font name into a QFont by splitting it at its last dash into family and style, with the
 * application's default font as the fallback.
 */
#include "Mac/CorvUIControls/FontLookup.h"

#include <QFontDatabase>
#include <QStringList>
#include <cmath>

namespace corv::ui {

namespace {
void applySize(QFont& font, double size) {
  // A size of 0 or less leaves the font's own size; 0.4 rounds to 0 and is raised to 1.
  if (size > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
}
}  // namespace

std::optional<QFont> fontWithName(const QString& name, double size) {
  if (name.isEmpty()) return std::nullopt;
  const int dash = static_cast<int>(name.lastIndexOf(QChar('-')));
  // A dash in first place does not split: "-Bold" is looked up whole as a family.
  const QString family = dash > 0 ? name.left(dash) : name;
  const QString style = dash > 0 ? name.mid(dash + 1) : QString();
  if (!QFontDatabase::hasFamily(family)) return std::nullopt;
  QFont font(family);
  // An unknown style is dropped and the family is still used.
  if (!style.isEmpty() && QFontDatabase::styles(family).contains(style)) font.setStyleName(style);
  applySize(font, size);
  return font;
}

QFont fontWithNameOrDefault(const std::optional<QString>& name, double size) {
  if (name) {
    if (auto font = fontWithName(*name, size)) return *font;
  }
  QFont font;
  applySize(font, size);
  return font;
}

}  // namespace corv::ui
