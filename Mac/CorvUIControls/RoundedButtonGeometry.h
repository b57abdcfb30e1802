#pragma once
// Where the rounded button's face puts its title, image and badge, in bottom-left
// coordinates, and how wide the button wants to be.

#include <optional>

#include "Mac/CorvUIControls/UIGeometry.h"

namespace corv::ui {

// The platform's image positions.
enum ImagePosition : int {
  kNoImage = 0,
  kImageOnly = 1,
  kImageLeft = 2,
  kImageRight = 3,
  kImageBelow = 4,
  kImageAbove = 5,
  kImageOverlaps = 6,
  kImageLeading = 7,
  kImageTrailing = 8,
};

struct FaceLayoutInput {
  Size bounds;
  Size text;
  std::optional<Size> image;
  std::optional<Size> badge;
  bool showBadge = false;
  double leftMargin = 0, padding = 0, textVerticalOffset = 0;
  bool autoResize = true;
  int imagePosition = kNoImage;
};

struct FaceLayout {
  Rect text;
  std::optional<Rect> image;  // also where the hovered image goes
  Rect badge;                 // empty at (0, 0) when no badge is shown
  bool operator==(const FaceLayout&) const = default;
};

// nullopt for the positions the face does not lay out (image only, above, below,
// leading, trailing): the face stays as it was.
std::optional<FaceLayout> roundedButtonFaceLayout(const FaceLayoutInput& input);

// The dual-image button's face: as above for title and leading image, the badge centred
// on the leading image's corner (not held inside the button, and only for image left),
// and the second image one padding after the title when it is shown. Layers a position
// does not lay out keep their geometry (nullopt here).
struct DualImageFaceLayoutInput {
  FaceLayoutInput face;
  std::optional<Size> otherImage;
  bool showOtherImage = false;
};
struct DualImageFaceLayout {
  Rect text;
  std::optional<Rect> image;
  std::optional<Rect> badge;
  std::optional<Rect> otherImage;
  bool operator==(const DualImageFaceLayout&) const = default;
};
std::optional<DualImageFaceLayout> dualImageFaceLayout(const DualImageFaceLayoutInput& input);
double dualImageIntrinsicWidth(double textWidth, double leftMargin, double rightMargin,
                               std::optional<double> imageWidth, std::optional<double> otherImageWidth,
                               double padding);

// round(title width) + left margin + (image width + padding) + right margin + 1.
double roundedButtonIntrinsicWidth(double textWidth, double leftMargin, double rightMargin,
                                   std::optional<double> imageWidth, double padding);

}  // namespace corv::ui
