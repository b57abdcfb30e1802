#pragma once
// The layout of every mouse page class, as one table: the shape its pictures are drawn
// from and where on the picture the shape lies; a class without a row takes its parent's.
// From it come, at build time, the class's pictures (the top view with a button at each of
// its controls, the side view, recoloured per variant and named as the catalogue names
// them), the geometry record of its layout (a hotspot per tag over its control's button,
// the places of the assignment labels and the controls beside the picture, by the
// layout's name) and the gesture editor's diagrams, drawn so that each button indicator's
// offsets put the indicator on its control.

#include <QByteArray>
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Mac/PreferencePane/MousePages/MousePageCatalogue.h"
#include "Mac/PreferencePane/MousePages/MousePageLayoutRecord.h"
#include "Mac/PreferencePane/MousePages/pictures/MouseShapes.h"
#include "Mac/PreferencePane/Resources/PictureScript/DevicePictureGeometry.h"
#include "Mac/PreferencePane/Resources/PictureScript/DevicePictureTemplate.h"

namespace prefpane::mousepages::pictures {

struct MousePageLayout {
  const char* page;
  MouseShape shape;
  // The shape moved by this much on the picture.
  QPointF shift;
};

const std::vector<MousePageLayout>& mousePageLayouts();
// The row of the page or of its nearest parent that has one; null when none has.
const MousePageLayout* layoutFor(const ResolvedMousePage& page);

// The centre of the control's button on the page's picture; nullopt when its shape has
// no such button.
std::optional<QPointF> buttonCentre(const MousePageLayout& layout, std::int64_t controlId);

// The top view: the shape with a button at each control of the page's map and a hotspot
// element per tag over it.
QByteArray topViewTemplate(const ResolvedMousePage& page, const MousePageLayout& layout);
QByteArray sideViewTemplate(const MousePageLayout& layout);

// Where the page's picture lies on its buttons tab: at the side picture's place for tab 0.
QRect pictureFrame(const ResolvedMousePage& page);

// The layout record of the page: its picture's hotspots as drawn and its labels' and
// controls' places; nullopt with *error when the page has no layout or a control no button.
std::optional<DevicePictureGeometry> layoutRecord(const ResolvedMousePage& page, std::string* error = nullptr);

// The recolouring of a variant (0: the template's own colours).
brivel::pictures::DevicePictureTemplate::Recolouring variantColours(std::size_t variant);

enum class PictureRole { Top, Side };
struct PictureToDraw {
  std::string name;
  const ResolvedMousePage* page;
  PictureRole role;
  std::size_t variant;
};
// Every picture the catalogue names, once, drawn for the first page that names it.
std::vector<PictureToDraw> picturesToDraw();

// Each diagram the pages' UI properties name, with the offsets of every indicator shown on it.
std::vector<std::pair<std::string, std::set<std::pair<std::int64_t, std::int64_t>>>> diagramsToDraw();
// The diagram: a body with a button under each indicator (24 x 24 points at its offsets).
QByteArray diagramTemplate(const std::set<std::pair<std::int64_t, std::int64_t>>& indicators);
inline constexpr int kIndicatorSide = 24;

}  // namespace prefpane::mousepages::pictures
