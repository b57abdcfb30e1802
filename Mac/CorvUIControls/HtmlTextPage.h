#pragma once
// The page an HTML text field shows: its text inside a fixed template whose style rules
// come from the field's font, size, colours and alignment.

#include <QColor>
#include <QString>
#include <optional>

namespace corv::ui {

class UIStrings;

struct HtmlTextStyle {
  QString alignment = QStringLiteral("left");
  double fontSize = 0;
  std::optional<QColor> fontColor;
  QString fontName;
  double lineHeight = 0;
  std::optional<QColor> linkColor;
  QString boldFontName;
};

// nullopt for an empty text. Sizes are whole pixels (fractions cut off), 24 when unset;
// carriage returns are dropped and line ends become "<br>". The colours are written as
// `strings` writes them.
std::optional<QString> htmlTextPage(const QString& text, const HtmlTextStyle& style, const UIStrings& strings);

// The text as the field keeps it: line ends as "<br>".
QString htmlTextWithBreaks(const QString& text);

}  // namespace corv::ui
