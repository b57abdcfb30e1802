#pragma once
// A picture of the window's resources as the assignment editor shows it (its 2x form on a
// retina screen); a null pixmap when the resources have none of that name.

#include <QPixmap>

#include <optional>
#include <string>

namespace prefpane {

QPixmap assignmentPicture(const std::string& name, bool retina);

// A picture the controls library carries, else the window's own of that name (the device
// pictures the build draws); nullopt when neither has it.
std::optional<QPixmap> windowPictureNamed(const std::string& name, bool retina);

}  // namespace prefpane
