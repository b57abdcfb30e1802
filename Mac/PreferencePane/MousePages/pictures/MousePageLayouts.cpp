/*
 * Turns the table of page layouts into SVG templates, hotspot geometry and lists of the pictures
 * and diagrams to draw. layoutFor() picks a page's row and buttonCentre() turns a control id into
 * a point on the picture. topViewTemplate() draws at those points and layoutRecord() takes the
 * hotspots from that same drawing, so picture and record agree. picturesToDraw() and
 * diagramsToDraw() walk the shared catalogue and merge repeated names.
 */
#include "Mac/PreferencePane/MousePages/pictures/MousePageLayouts.h"

#include <QRect>
#include <QString>

#include <algorithm>
#include <array>
#include <map>

namespace prefpane::mousepages::pictures {

namespace {

// The nullopt converts to whatever optional the caller returns, so a failure is a single return
// statement. The text is dropped when error is null.
std::nullopt_t fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

QString number(double value) { return QString::number(value, 'f', 1); }

// The labels and controls beside the picture, in the picture's points. The picture lies
// on the buttons tab where the side picture lies on it (the page's place for tab 0), so
// the labels and the swap check box go on the side of the page with more room, the gesture
// arrows of the linked pair around the picture.
constexpr int kLabelHeight = 20;
constexpr int kMargin = 20;

}  // namespace

QRect pictureFrame(const ResolvedMousePage& page) {
  return QRect(static_cast<int>(page.sideImage.forTab(0)), kPictureTop, kPictureWidth, kPictureHeight);
}


// Of two rows with the same name the first would win. layoutFor() returns pointers into this
// vector, which is built on first use and has to stay unmodified for the rest of the run.
const std::vector<MousePageLayout>& mousePageLayouts() {
  static const std::vector<MousePageLayout> layouts = {
      {"XX_8C069Controller", MouseShape::Classic, {}},
      {"XX_8C062Controller", MouseShape::Compact, {}},
      {"XX_101FHalvetController", MouseShape::Compact, {}},
      {"XX_41024HalvetController", MouseShape::Compact, {}},
      {"XX_4101DController", MouseShape::Compact, {}},
      {"XX_B009HalvetController", MouseShape::Compact, {}},
      {"XX_41028Controller", MouseShape::ThumbTrackball, {}},
      {"XX_4101BController", MouseShape::Classic, {}},
      {"XX_41017HalvetController", MouseShape::Classic, {}},
      {"XX_4101AController", MouseShape::Classic, {}},
      {"XX_8C408Controller", MouseShape::ThumbTrackball, {}},
      // The one hotspot of these two lies where their pages' constraints put it.
      {"XX_4054Controller", MouseShape::Generic, {107, 59}},
      {"XX_44057Controller", MouseShape::Generic, {94, 8}},
      {"XX_44051Controller", MouseShape::Classic, {}},
      {"XX_44052Controller", MouseShape::Classic, {}},
      {"XX_44050Controller", MouseShape::Classic, {}},
      {"XX_B011Controller", MouseShape::Presenter, {}},
      {"XX_4406dCTRL", MouseShape::Classic, {}},
      {"XX_44094Controller", MouseShape::Classic, {}},
      {"XX_6B34EController", MouseShape::ThumbTrackball, {}},
      {"XX_8C093Controller", MouseShape::Classic, {}},
      {"XX_6B025Controller", MouseShape::Sculpted, {}},
      {"XX_2B02DController", MouseShape::Sculpted, {}},
      {"XX_2B030Controller", MouseShape::Compact, {}},
      {"XX_2B02FController", MouseShape::ThumbTrackball, {}},
      {"XX_6B013Controller", MouseShape::Classic, {}},
      {"XX_6B01AController", MouseShape::Classic, {}},
      {"XX_6B015Controller", MouseShape::Classic, {}},
      {"XX_6B01BController", MouseShape::Classic, {}},
      {"XX_eb020CTRL", MouseShape::Sculpted, {}},
      {"XX_6b01dCTRL", MouseShape::FingerTrackball, {}},
      {"XX_6B012Controller", MouseShape::Flagship, {}},
  };
  return layouts;
}

const MousePageLayout* layoutFor(const ResolvedMousePage& page) {
  // The chain is the outer loop, so the order of its names decides, not the order of the rows: for
  // a chain A, B the row of A wins even if B's stands earlier in the table.
  for (const std::string& name : page.chain)
    for (const MousePageLayout& layout : mousePageLayouts())
      if (name == layout.page) return &layout;
  return nullptr;
}

std::optional<QPointF> buttonCentre(const MousePageLayout& layout, std::int64_t controlId) {
  const auto& buttons = mouseShape(layout.shape).buttons;
  const auto it = buttons.find(controlId);
  if (it == buttons.end()) return std::nullopt;
  // For XX_4054Controller, control 0x52 lies at 100,150 on the generic shape, and the shift 107,59
  // brings it to 207,209 on the picture.
  return it->second + layout.shift;
}

QByteArray topViewTemplate(const ResolvedMousePage& page, const MousePageLayout& layout) {
  const MouseShapeDrawing& shape = mouseShape(layout.shape);
  QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">")
                    .arg(kPictureWidth)
                    .arg(kPictureHeight);
  // Only the body goes into the moved group. buttonCentre() has already added the shift, so
  // buttons drawn inside the group would move twice.
  svg += QStringLiteral("<g transform=\"translate(%1,%2)\">").arg(number(layout.shift.x()), number(layout.shift.y()));
  svg += shape.body;
  svg += "</g>";
  for (const auto& [tag, control] : page.hotspotMap) {
    const auto centre = buttonCentre(layout, control);
    // A control without a button is left out here without an error; layoutRecord() turns the same
    // case into a failure.
    if (!centre) continue;
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"24\" height=\"24\" rx=\"6\" fill=\"%3\"/>")
               .arg(number(centre->x() - 12), number(centre->y() - 12), QString(kButtonColour));
    // The unfilled square draws nothing visible; its id carries the tag. A centre at 207,209 gives
    // a button from 195,197 and a hotspot from 189,191. Two tags with the same control get two
    // hotspots in one place.
    svg += QStringLiteral("<rect id=\"%1%2\" x=\"%3\" y=\"%4\" width=\"%5\" height=\"%5\" fill=\"none\"/>")
               .arg(QString(brivel::pictures::DevicePictureTemplate::kHotspotIdPrefix))
               .arg(static_cast<qlonglong>(tag))
               .arg(number(centre->x() - kHotspotSide / 2.0), number(centre->y() - kHotspotSide / 2.0))
               .arg(kHotspotSide);
  }
  svg += "</svg>";
  return svg.toUtf8();
}

QByteArray sideViewTemplate(const MousePageLayout& layout) {
  return (QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"300\" viewBox=\"0 0 240 300\">") +
          mouseShape(layout.shape).side + "</svg>")
      .toUtf8();
}

std::optional<DevicePictureGeometry> layoutRecord(const ResolvedMousePage& page, std::string* error) {
  const MousePageLayout* layout = layoutFor(page);
  if (!layout) return fail(error, page.name + " has no layout");
  // This has to come before the drawing is used, because topViewTemplate() skips such a control
  // and the record would merely lack its hotspot.
  for (const auto& [tag, control] : page.hotspotMap)
    if (!buttonCentre(*layout, control))
      return fail(error, page.name + ": the " + shapeName(layout->shape) + " shape has no button for control " +
                             std::to_string(control));
  const auto drawn = brivel::pictures::DevicePictureTemplate::fromSvg(topViewTemplate(page, *layout), error);
  if (!drawn) return std::nullopt;
  auto record = drawn->geometry(error);
  if (!record) return std::nullopt;
  // Each label beside the highest of the hotspots whose assignment it shows.
  const QRect picture = pictureFrame(page);
  // QRect::right() is left plus width minus one, hence the extra 1 in roomRight. With the picture
  // at 500 the rooms are 460 and 60, so the labels are 280 wide at x -480, which is 20 points from
  // the page's left edge. The two rooms add up to 520 wherever the picture lies, so the width
  // stays between 260 and 280, and a tie goes to the left.
  const int roomLeft = picture.left() - 2 * kMargin;
  const int roomRight = kPageWidth - picture.right() - 1 - 2 * kMargin;
  const int width = std::min(280, std::max(roomLeft, roomRight));
  const int x = roomLeft >= roomRight ? -picture.left() + kMargin : kPictureWidth + kMargin;
  // Each stays empty until a tag of its group is met. Classic buttons at y 200 and 250 have
  // hotspot tops at 182 and 232, so a label for both goes to 182.
  std::optional<int> topY, sideY;
  for (const auto& [tag, rect] : record->hotspots) {
    std::optional<int>& y = page.labels.isSide(tag) ? sideY : topY;
    y = std::min(y.value_or(rect.top()), rect.top());
  }
  // Without a hotspot in its group, the top label falls back to y 20 and the side label to y 200.
  record->frames[kTopLabelFrame] = QRect(x, topY.value_or(kMargin), width, kLabelHeight);
  record->frames[kSideLabelFrame] = QRect(x, sideY.value_or(kPictureHeight / 2), width, kLabelHeight);
  // The swap check box ends on the picture's bottom edge, from 376 to 400; the frame after it runs
  // from 336 to 366, which leaves 10 points between them.
  record->frames[kSwapButtonsFrame] = QRect(x, kPictureHeight - 24, width, 24);
  record->frames[kAppSpecificSettingsFrame] = QRect(x, kPictureHeight - 64, width, 30);
  // The arrows keep 2 points clear of the picture. This one spans y -18 to -2, and as the picture
  // starts at 20 on the page, it still lies 2 points inside the page.
  record->frames[kUpArrowFrame] = QRect(kPictureWidth / 2 - 18, -kPictureTop + 2, 36, 16);
  record->frames[kDownArrowFrame] = QRect(kPictureWidth / 2 - 18, kPictureHeight + 2, 36, 16);
  record->frames[kLeftArrowFrame] = QRect(-18, kPictureHeight / 2 - 18, 16, 36);
  record->frames[kRightArrowFrame] = QRect(kPictureWidth + 2, kPictureHeight / 2 - 18, 16, 36);
  return record;
}

brivel::pictures::DevicePictureTemplate::Recolouring variantColours(std::size_t variant) {
  // Graphite (the template's), off-white, blue-grey, navy, rose, moss.
  static const std::array<const char*, 6> bodies = {kBodyColour, "#E9E6E1", "#7A8794", "#2E4A6B", "#B85C5C", "#556B4E"};
  // Variants past the list start again from its beginning: 6 is drawn like 0, and 7 like 1, in
  // off-white.
  const std::size_t at = variant % bodies.size();
  if (at == 0) return {};
  // Only the body colour is replaced; buttons and accent keep the template's colours.
  return {{QColor(kBodyColour), QColor(bodies[at])}};
}

std::vector<PictureToDraw> picturesToDraw() {
  std::vector<PictureToDraw> pictures;
  std::set<std::string> named;
  // All three lists share the set of names, so a repeated name keeps the role and variant of its
  // first use, main before selector before secondary within a page. The entries point at the
  // catalogue's pages and must not outlive them.
  auto add = [&](const std::string& name, const ResolvedMousePage& page, PictureRole role, std::size_t variant) {
    if (name.empty() || !named.insert(name).second) return;
    pictures.push_back({name, &page, role, variant});
  };
  for (const ResolvedMousePage& page : MousePageCatalogue::shared().pages()) {
    const CreationPropertiesRow& c = page.creation;
    for (std::size_t v = 0; v < c.main.size(); ++v) add(c.main[v], page, PictureRole::Top, v);
    for (std::size_t v = 0; v < c.selector.size(); ++v) add(c.selector[v], page, PictureRole::Top, v);
    for (std::size_t v = 0; v < c.secondary.size(); ++v) add(c.secondary[v], page, PictureRole::Side, v);
  }
  return pictures;
}

std::vector<std::pair<std::string, std::set<std::pair<std::int64_t, std::int64_t>>>> diagramsToDraw() {
  std::map<std::string, std::set<std::pair<std::int64_t, std::int64_t>>> diagrams;
  for (const ResolvedMousePage& page : MousePageCatalogue::shared().pages()) {
    if (page.ui.kind != PageUIProperties::Filled || page.ui.mouseDiagramImageName.empty()) continue;
    // Pages naming the same diagram pool their offsets, and the set folds equal ones together. The
    // entry is made even for a page without indicators, which then yields a bare body.
    auto& offsets = diagrams[page.ui.mouseDiagramImageName];
    for (const ButtonIndicator& indicator : page.ui.mouseButtonIndicators) offsets.emplace(indicator.dx, indicator.dy);
  }
  return {diagrams.begin(), diagrams.end()};
}

QByteArray diagramTemplate(const std::set<std::pair<std::int64_t, std::int64_t>>& indicators) {
  std::int64_t width = 100, height = 140;
  for (const auto& [dx, dy] : indicators) {
    // Leaves 8 points beyond the furthest indicator, but never goes below 100 x 140: dx 90 needs
    // 90 + 24 + 8 = 122 and widens the diagram, while dy 50 needs 82 and leaves the height at 140.
    width = std::max(width, dx + kIndicatorSide + 8);
    height = std::max(height, dy + kIndicatorSide + 8);
  }
  QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">")
                    .arg(static_cast<qlonglong>(width))
                    .arg(static_cast<qlonglong>(height));
  // Inset by half the stroke width, so that the whole 3-point rim stays inside the diagram.
  svg += QStringLiteral("<rect x=\"1.5\" y=\"1.5\" width=\"%1\" height=\"%2\" rx=\"%3\" fill=\"%4\" stroke=\"%5\" stroke-width=\"3\"/>")
             .arg(static_cast<qlonglong>(width - 3))
             .arg(static_cast<qlonglong>(height - 3))
             .arg(static_cast<qlonglong>(std::min<std::int64_t>(width, height) / 2 - 2))
             .arg(QString(kBodyColour), QString(kButtonColour));
  // A control under each indicator's centre.
  for (const auto& [dx, dy] : indicators)
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"14\" height=\"14\" rx=\"3\" fill=\"%3\"/>")
               .arg(static_cast<qlonglong>(dx + kIndicatorSide / 2 - 7))
               .arg(static_cast<qlonglong>(dy + kIndicatorSide / 2 - 7))
               .arg(QString(kAccentColour));
  svg += "</svg>";
  return svg.toUtf8();
}

}  // namespace prefpane::mousepages::pictures
