#pragma once
// Finds and starts the maker's older device-settings product for devices only it serves.
// That product has no Linux build: no bundle of it is ever found and nothing is started.

#include <filesystem>
#include <optional>

namespace HalvetLaunchHelper {

std::optional<std::filesystem::path> preferencePaneBundle();
// NO (logged): there is nothing to start.
bool launchPreferencePane();

}  // namespace HalvetLaunchHelper
