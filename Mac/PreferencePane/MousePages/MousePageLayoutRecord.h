#pragma once
// The layout record of a mouse page's nib, as the build drew it beside the page's
// pictures: a hotspot rectangle per tag over the picture and the places of the assignment
// labels and controls around it, in the picture's points. Read from the window's resources
// ("<nib>.geometry.json") once per resources folder and nib. Main thread.

#include <string>

#include "Mac/PreferencePane/Resources/PictureScript/DevicePictureGeometry.h"

namespace prefpane {
class PaneResources;
}

namespace prefpane::mousepages {

// The frame names of a record.
inline constexpr const char* kTopLabelFrame = "labelAssignmentTop";
inline constexpr const char* kSideLabelFrame = "labelAssignmentSide";
inline constexpr const char* kSwapButtonsFrame = "swapButtons";
inline constexpr const char* kAppSpecificSettingsFrame = "appSpecificSettingsButton";
// The linked pair's Fn-gesture arrows.
inline constexpr const char* kUpArrowFrame = "upArrow";
inline constexpr const char* kDownArrowFrame = "downArrow";
inline constexpr const char* kLeftArrowFrame = "leftArrow";
inline constexpr const char* kRightArrowFrame = "rightArrow";

class MousePageLayoutRecord {
 public:
  static constexpr const char* kExtension = "geometry.json";
  // The record of the nib in `resources`; null, with one ERROR line, when they have none or
  // it cannot be read.
  static const DevicePictureGeometry* forNib(const PaneResources& resources, const std::string& nib);
};

}  // namespace prefpane::mousepages
