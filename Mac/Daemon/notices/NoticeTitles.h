#pragma once
// The titles of the agent's on-screen notices, and the two fixed tables a title selects:
// the picture (a resource of the agent) and the window layout.

#include <optional>
#include <string>
#include <string_view>

namespace agent {

inline constexpr const char* kDaemonOsdCommonIdentifier = "CommonFastNotification";

inline constexpr const char* kDaemonOsdTitleCapslockOn = "Square_CapsLockOn";
inline constexpr const char* kDaemonOsdTitleCapslockOff = "Square_CapsLockOff";
inline constexpr const char* kDaemonOsdTitleBatteryWarning = "Square_BatteryWarning";
inline constexpr const char* kDaemonOsdTitleBacklightLvl0 = "Square_BacklightLvl0";
inline constexpr const char* kDaemonOsdTitleBacklightLvl25 = "Square_BacklightLvl25";
inline constexpr const char* kDaemonOsdTitleBacklightLvl50 = "Square_BacklightLvl50";
inline constexpr const char* kDaemonOsdTitleBacklightLvl75 = "Square_BacklightLvl75";
inline constexpr const char* kDaemonOsdTitleBacklightLvl100 = "Square_BacklightLvl100";
inline constexpr const char* kDaemonOsdTitleBacklightWarn1 = "Square_BacklightWarn1";
inline constexpr const char* kDaemonOsdTitleBacklightWarn2 = "Square_BacklightWarn2";
inline constexpr const char* kDaemonOsdTitleQuenbyBatteryWarning = "QuenbyBatteryWarning";
inline constexpr const char* kDaemonOsdTitleFnLockOn = "Square_FnLockOn";
inline constexpr const char* kDaemonOsdTitleFnLockOff = "Square_FnLockOff";
inline constexpr const char* kDaemonOsdTitleMuteMicrophoneOff = "Square_MuteMicrophoneOff";
// "BacklighLevel_0" to "BacklighLevel_7", spelled without the t of "Backlight".
inline constexpr const char* kDaemonOsdTitleBacklighLevelPrefix = "BacklighLevel_";

namespace notice_titles {

// The picture resource of a title, or none.
std::optional<std::string_view> imageName(std::string_view title);
// The layout of a title ("NotificationWindow", "NotificationPictureOnlyWindow",
// "NotificationBatteryWarningWindow", "NotificationWindowSlide"), or none.
std::optional<std::string_view> layoutName(std::string_view title);

}  // namespace notice_titles

}  // namespace agent
