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

// round(title width) + left margin + (image width + padding) + right margin + 1.
double roundedButtonIntrinsicWidth(double textWidth, double leftMargin, double rightMargin,
                                   std::optional<double> imageWidth, double padding);

}  // namespace corv::ui
