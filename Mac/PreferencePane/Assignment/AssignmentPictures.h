#pragma once
// A picture of the window's resources as the assignment editor shows it (its 2x form on a
// retina screen); a null pixmap when the resources have none of that name.

#include <QPixmap>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

class QAbstractButton;

namespace prefpane {

class PaneResources;

QPixmap assignmentPicture(const PaneResources& resources, const std::string& name, bool retina);

// A picture the controls library carries, else the window's own of that name (the device
// pictures the build draws); nullopt when neither has it.
std::optional<QPixmap> windowPictureNamed(const PaneResources& resources, const std::string& name, bool retina);

// The pictures the window's controls show, drawn among the window's own: the
// application-specific settings glyph (on, off, under the pointer) and its adding mark, and
// the chevrons of the buttons that open more (white, disabled, teal under the pointer).
enum class ControlPicture : std::size_t {
  AllApplicationsOn,
  AllApplicationsOff,
  AllApplicationsHovered,
  AddApplication,
  DownChevron,
  DownChevronDisabled,
  DownChevronHovered,
  UpChevron,
  UpChevronDisabled,
  UpChevronHovered,
};

// Their names, in the order above.
inline constexpr std::array<const char*, 10> kControlPictureNames = {
    "appSS_on",           "appSS_off",         "appSS_hover",      "addProfile",
    "down-chevron-white", "down-chevron-disabled", "down-chevron-teal", "up-chevron-white",
    "up-chevron-disabled", "up-chevron-teal",
};

constexpr const char* controlPictureName(ControlPicture picture) {
  return kControlPictureNames[static_cast<std::size_t>(picture)];
}

// The chevron of a button that opens more: up while it is open, down while closed.
constexpr ControlPicture moreLessChevron(bool up, bool enabled) {
  if (up) return enabled ? ControlPicture::UpChevron : ControlPicture::UpChevronDisabled;
  return enabled ? ControlPicture::DownChevron : ControlPicture::DownChevronDisabled;
}
constexpr ControlPicture moreLessHoveredChevron(bool up) {
  return up ? ControlPicture::UpChevronHovered : ControlPicture::DownChevronHovered;
}

std::optional<QPixmap> controlPicture(const PaneResources& resources, ControlPicture picture, bool retina);

// The button shows the picture as its icon, enabled or not, at its size in points (without
// the picture it shows none), and keeps its name as its "imageName".
void showControlPicture(const PaneResources& resources, QAbstractButton* button, ControlPicture picture);

}  // namespace prefpane
