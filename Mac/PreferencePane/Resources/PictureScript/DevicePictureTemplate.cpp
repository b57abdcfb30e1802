/*
 * Treats an SVG picture as text to be edited, and parses it afresh with QSvgRenderer whenever a
 * size, a drawing or the hotspots are wanted. fromSvg checks the text on the way in; recoloured,
 * labelled and noWiderThan then return new templates with rewritten text and leave their own as it
 * was, so they can be chained. The point size, the drawing and the geometry record all take their
 * size from sizeOf, which keeps hotspot rectangles and drawn picture in the same coordinates.
 */
#include "Mac/PreferencePane/Resources/PictureScript/DevicePictureTemplate.h"

#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

namespace brivel::pictures {

namespace {

// Gives back nullopt so that a caller can fail in one return statement, whatever its optional
// holds; with a null error the reason is dropped.
std::nullopt_t fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

// The renderer's picture in points: the template's own size, else its view box.
QSize sizeOf(const QSvgRenderer& renderer) { return renderer.defaultSize(); }

}  // namespace

std::optional<DevicePictureTemplate> DevicePictureTemplate::fromSvg(QByteArray svg, std::string* error) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return fail(error, "not an SVG picture");
  if (sizeOf(renderer).isEmpty()) return fail(error, "an SVG picture without size");
  return DevicePictureTemplate(std::move(svg));
}

DevicePictureTemplate DevicePictureTemplate::recoloured(const Recolouring& recolouring) const {
  QString text = QString::fromUtf8(svg_);
  // All at once, so that one colour's replacement is not replaced again by a later pair.
  QString result;
  // The word boundary leaves longer runs alone: "#112233" matches, the eight-digit "#112233ff"
  // does not.
  static const QRegularExpression colour("#[0-9A-Fa-f]{6}\\b");
  qsizetype at = 0;
  for (auto it = colour.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    result += text.mid(at, match.capturedStart() - at);
    QString replacement = match.captured();
    // The loop has no break, so of two pairs with the same source colour the later wins. Comparing
    // as QColor ignores the case of the digits.
    for (const auto& [from, to] : recolouring)
      if (QColor(match.captured()) == from) replacement = to.name(QColor::HexRgb);
    result += replacement;
    at = match.capturedEnd();
  }
  result += text.mid(at);
  return DevicePictureTemplate(result.toUtf8());
}

DevicePictureTemplate DevicePictureTemplate::labelled(const QString& label) const {
  QString text = QString::fromUtf8(svg_);
  text.replace(kLabelPlaceholder, label.toHtmlEscaped());
  return DevicePictureTemplate(text.toUtf8());
}

std::optional<DevicePictureTemplate> DevicePictureTemplate::noWiderThan(int points, std::string* error) const {
  if (points <= 0) return fail(error, "no room for the picture (" + std::to_string(points) + " points)");
  const QSize own = pointSize();
  if (own.width() <= points) return *this;
  // The double keeps the division from truncating: 400 x 300 held to 200 points gives 300 * 200.0
  // / 400 = 150.
  const QSize size(points, static_cast<int>(std::lround(own.height() * double(points) / own.width())));
  QString text = QString::fromUtf8(svg_);
  static const QRegularExpression root("<svg\\b[^>]*>");
  const QRegularExpressionMatch match = root.match(text);
  if (!match.hasMatch()) return fail(error, "no <svg> tag whose size could be rewritten");
  QString tag = match.captured();
  static const QRegularExpression sizes("\\s(width|height)\\s*=\\s*(\"[^\"]*\"|'[^']*')");
  // The old attributes must go first, as an XML element may not carry one twice. The leading space
  // in the pattern spares names such as stroke-width.
  tag.remove(sizes);
  // Without a view box the old size is the picture's own units; it keeps them.
  static const QRegularExpression viewBox("\\sviewBox\\s*=");
  QString added = QStringLiteral(" width=\"%1\" height=\"%2\"").arg(size.width()).arg(size.height());
  if (!tag.contains(viewBox)) added += QStringLiteral(" viewBox=\"0 0 %1 %2\"").arg(own.width()).arg(own.height());
  // 4 is the length of "<svg", so the new attributes land right behind the tag's name.
  tag.insert(4, added);
  text.replace(match.capturedStart(), match.capturedLength(), tag);
  return DevicePictureTemplate(text.toUtf8());
}

QSize DevicePictureTemplate::pointSize() const { return sizeOf(QSvgRenderer(svg_)); }

brivel::assets::BrivelImage DevicePictureTemplate::image(std::string name) const {
  // The drawing function keeps a share of the renderer, so it still works once this template is
  // gone; a QSvgRenderer itself cannot be copied.
  auto renderer = std::make_shared<QSvgRenderer>(svg_);
  const QSize size = sizeOf(*renderer);
  return {std::move(name), size,
          [renderer, size](QPainter& painter) { renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(size))); }};
}

std::optional<prefpane::DevicePictureGeometry> DevicePictureTemplate::geometry(std::string* error) const {
  QSvgRenderer renderer(svg_);
  prefpane::DevicePictureGeometry record;
  record.size = sizeOf(renderer);
  // The view box's units in points.
  const QRectF box = renderer.viewBoxF();
  // A view box 200 wide starting at x 10, in a picture 100 points wide, gives sx 0.5; a hotspot at
  // x 60 then lands at (60 - 10) * 0.5 = 25.
  const double sx = box.width() > 0 ? record.size.width() / box.width() : 1.0;
  const double sy = box.height() > 0 ? record.size.height() / box.height() : 1.0;
  QXmlStreamReader xml(svg_);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QString id = xml.attributes().value("id").toString();
    if (!id.startsWith(kHotspotIdPrefix)) continue;
    bool isNumber = false;
    const qlonglong tag = id.mid(static_cast<qsizetype>(std::char_traits<char>::length(kHotspotIdPrefix))).toLongLong(&isNumber);
    if (!isNumber) return fail(error, "hotspot id \"" + id.toStdString() + "\" carries no tag");
    // boundsOnElement leaves out the transforms of the element's parents; transformForElement
    // supplies them.
    const QRectF inBox = renderer.transformForElement(id).mapRect(renderer.boundsOnElement(id));
    const QRectF inPoints((inBox.x() - box.x()) * sx, (inBox.y() - box.y()) * sy, inBox.width() * sx,
                          inBox.height() * sy);
    // QRect's second corner is inclusive, hence the - 1: 10.2 to 19.5 becomes 10 to 19, which is
    // 10 points wide.
    const QRect whole(QPoint(static_cast<int>(std::floor(inPoints.left())), static_cast<int>(std::floor(inPoints.top()))),
                      QPoint(static_cast<int>(std::ceil(inPoints.right())) - 1,
                             static_cast<int>(std::ceil(inPoints.bottom())) - 1));
    if (!record.hotspots.emplace(tag, whole).second)
      return fail(error, "hotspot tag " + std::to_string(tag) + " twice");
  }
  // atEnd() also turns true on a parse error, so only this check tells a finished text from a
  // broken one.
  if (xml.hasError()) return fail(error, "the SVG text is malformed: " + xml.errorString().toStdString());
  return record;
}

std::optional<DevicePictureTemplate::Recolouring> parseRecolouring(const std::string& text) {
  DevicePictureTemplate::Recolouring pairs;
  static const QRegularExpression pair("^(#[0-9A-Fa-f]{6}):(#[0-9A-Fa-f]{6})$");
  // split keeps empty parts, so a trailing or doubled comma fails the whole text.
  for (const QString& part : QString::fromStdString(text).split(',')) {
    const QRegularExpressionMatch match = pair.match(part);
    if (!match.hasMatch()) return std::nullopt;
    pairs.emplace_back(QColor(match.captured(1)), QColor(match.captured(2)));
  }
  return pairs;
}

}  // namespace brivel::pictures
