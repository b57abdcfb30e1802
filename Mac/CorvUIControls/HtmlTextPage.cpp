/*
 * Fills a fixed HTML template with a field's text and style, putting a default in place of each
 * unset font, size or colour. The text goes in as markup, so its own tags take effect.
 */
#include "Mac/CorvUIControls/HtmlTextPage.h"

#include <cmath>

#include "Mac/CorvUIControls/UIStrings.h"

namespace corv::ui {

namespace {
constexpr const char* kTemplate =
    "<html><head><style>* { margin: 0; padding: 0; -webkit-touch-callout: none; -webkit-user-select: none; } "
    "html, body { overflow: visible; height: 100%; } div { overflow: visible; height: 100%; text-align : %1; "
    "font-size: %2px; color: %3; font-family:'%4'; line-height: %5px; } a, u, b { text-decoration: none; color: "
    "%6; font-family:'%7'; }</style></head><body><div id='corvcontent'>%8</div></body></html>";

}  // namespace

QString htmlTextWithBreaks(const QString& text) {
  QString result = text;
  return result.replace(QStringLiteral("\n"), QStringLiteral("<br>"));
}

std::optional<QString> htmlTextPage(const QString& text, const HtmlTextStyle& style, const UIStrings& strings) {
  if (text.isEmpty()) return std::nullopt;
  const auto hexOf = [&strings](const QColor& colour) { return strings.hex(colour).value_or(QString()); };
  const double size = style.fontSize != 0 ? style.fontSize : 24;
  // Falls back to the size already defaulted: with both unset, both are 24.
  const double line = style.lineHeight != 0 ? style.lineHeight : size;
  // 13.9 becomes 13; negative values become 0, which the unsigned conversion needs.
  const auto whole = [](double v) { return QString::number(static_cast<unsigned>(std::max(0.0, std::trunc(v)))); };
  // One arg call with all the strings substitutes in a single pass, so a "%1" inside the text
  // stays as it is.
  QString page = QString::fromLatin1(kTemplate)
                     .arg(style.alignment, whole(size), hexOf(style.fontColor.value_or(QColor(0, 0, 0))),
                          style.fontName.isEmpty() ? QStringLiteral("Helvetica-Regular") : style.fontName, whole(line),
                          hexOf(style.linkColor.value_or(QColor(0, 0, 255))),
                          style.boldFontName.isEmpty() ? QStringLiteral("Helvetica-Bold") : style.boldFontName, text);
  // Dropping "\r" leaves a single "<br>" for "\r\n".
  page.remove(QChar('\r'));
  page.replace(QStringLiteral("\n"), QStringLiteral("<br>"));
  return page;
}

}  // namespace corv::ui
