#pragma once
// Where the package installs the controls' resources (the string tables by language,
// "<language>.lproj/<table>.plist").

namespace corv::ui {

inline constexpr const char* kInstalledResourcesFolder = "/usr/share/corvane/CorvUIControls";

}  // namespace corv::ui
