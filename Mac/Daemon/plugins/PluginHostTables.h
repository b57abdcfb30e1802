#pragma once
// The fixed tables of the agent's side of the plug-in host: the plug-ins that run inside
// their creative application and need the loopback server, the applications served by
// plug-ins inside the agent and their GUIDs, the native plug-ins that need no installer,
// and the device models whose profile creation tells particular implementations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "Mac/Common/OtherAdditions/PluginProfileLists.h"

namespace plugin_host_tables {

inline constexpr std::uint32_t kDialKeyboardModelId = 0x6B350;
inline constexpr const char* kLightroomPluginGUID = "e9710460-cf66-49a2-80ed-5ee8a1b267e5";
inline constexpr const char* kBrushUpdateMessageName = "brush_update";

// Photoshop, Illustrator, InDesign, Premiere Pro (dashed lower-case texts).
const std::vector<std::string>& hostedPluginList();
bool isHostedProfile(const GUID& guid);

// The application served by a plug-in inside the agent whose Desktop Entry id (the desktop
// file's name without ".desktop", compared without regard to case) is `desktopId`; none
// for any other.
const plugin_profile_lists::NativePluginApplication* nativePluginApplicationForDesktopId(std::string_view desktopId);
// Whether the GUID text (any case) is a native plug-in that needs no installer.
bool isNativeNoInstallNeededPlugin(const std::string& guid);

// The pseudo feature ids whose implementations learn of a new plug-in profile on a device
// of the model, in order; none for a model without plug-in profiles.
std::optional<std::vector<int>> profileImplementationsForModel(std::uint32_t modelId);

}  // namespace plugin_host_tables
