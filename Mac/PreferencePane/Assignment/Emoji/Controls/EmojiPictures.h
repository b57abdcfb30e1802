#pragma once
// The emoji pickers' plain pictures: "N.png" of the window's resources (the tab bar's
// N, N_Selected and N_Hover), none without resources or when the file is missing.

#include <QPixmap>

#include <optional>
#include <string>

namespace prefpane::emojipictures {

std::optional<QPixmap> pictureNamed(const std::string& name);

}  // namespace prefpane::emojipictures
