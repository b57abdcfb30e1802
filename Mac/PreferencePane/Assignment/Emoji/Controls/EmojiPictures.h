#pragma once
// The emoji pickers' plain pictures: "N.png" of the window's resources (the tab bar's
// N, N_Selected and N_Hover), none when the file is missing.

#include <QPixmap>

#include <optional>
#include <string>

namespace prefpane {
class PaneResources;
}

namespace prefpane::emojipictures {

std::optional<QPixmap> pictureNamed(const PaneResources& resources, const std::string& name);

}  // namespace prefpane::emojipictures
