#pragma once
// Whether this computer keeps a cross-computer configuration of some mouse in its device
// settings files (the folder's "com.corvane.manager.setting.*.plist", the mouse's own
// settings or a unit's among them): then it is one of that mouse's hosts, and its other
// computers may connect to it before the mouse is here. Unreadable or corrupt files count
// as holding none.

#include <filesystem>

namespace travex_stored {

bool anyStoredTravexConfiguration(const std::filesystem::path& settingsFolder);

}  // namespace travex_stored
