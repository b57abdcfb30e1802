#pragma once
// What the permissions window reads of this system in place of the grants a user gives in
// other systems' settings: input monitoring is read access to the suite's hidraw nodes,
// the agent's place among the programs started at login is its autostart Desktop Entry.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/hid/DeviceInfo.h"

namespace agent {

// The Desktop Entry file name of the agent's autostart entry.
inline constexpr const char* kAgentAutostartEntry = "com.corvane.manager.daemon.desktop";

// Of the nodes of `vendorId` among `devices`: 0 when every one may be read, 1 when one may
// not, 2 when there is none (nothing to tell yet).
int inputMonitoringStateOfDevices(const std::vector<hid::DeviceInfo>& devices, std::uint16_t vendorId);

// The user's autostart folder: $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
std::filesystem::path userAutostartFolder();

// Whether the user switched the entry off: the user's copy in `folder` says Hidden=true or
// X-GNOME-Autostart-enabled=false. No copy, or one that cannot be read, is not switched off.
bool autostartEntrySwitchedOff(const std::filesystem::path& folder, const std::string& entryName = kAgentAutostartEntry);

}  // namespace agent
