#pragma once
// The settings keys the More Settings pages read and write, beside those of the settings
// store and the page bases, the general settings' switches, and the notifications they
// follow.

#include <cstdint>

#include "Mac/PreferencePane/Helpers/DaemonGlobalSettingsKey.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Pages/PageSettingsKeys.h"
#include "Platform/plist/Value.h"

namespace prefpane {

inline constexpr const char* kDaemonKeyMuteMicrophoneOsd = "enableMuteMicrophoneOsd";
inline constexpr const char* kDaemonKeyAllowedBatterySavingMode = "allowedBatterySavingMode";
inline constexpr const char* kDaemonKeyDeveloperModeOn = "DeveloperModeOn";
inline constexpr const char* kDaemonKeyLogCollectionEnabled = "logCollectionEnabled";
inline constexpr const char* kDaemonKeyLogCollectionEnabledTime = "logCollectionEnabledTime";
inline constexpr const char* kDaemonKeyProfilePath = "path";
inline constexpr const char* kDaemonKeyWhiteListed = "whitelisted";

// General settings switches (a missing key is off).
inline constexpr const char* kGeneralSilentModeEnabled = "silent_mode_enabled";
inline constexpr const char* kGeneralAutoUpdateEnabled = "auto_update_enabled";
inline constexpr const char* kGeneralShareAnalyticsEnabled = "share_analytics_enabled";

// The agent's device notification; type 7: a device's settings changed.
inline constexpr const char* kDaemonDeviceNotification = "com.corvane.manager.daemon.device_notification";
inline constexpr std::int64_t kDeviceNotificationSettingsChanged = 7;
// The updater's result notification.
inline constexpr const char* kUpdaterNotification = "com.corvane.corvmgr.updater_notification";

// The unit id that goes with a settings context: the global settings' own, else 0.
inline constexpr std::uint32_t unitIdForContext(std::uint32_t context) {
  return context == kDaemonGlobalSettingsKey ? kDaemonGlobalSettingsKey : 0;
}

// A value of the settings read as an integer: missing or 0 is off.
inline bool settingReadsOn(const plist::Dictionary& settings, const char* key) {
  const plist::Value* value = settings.get(key);
  return value && value->readInteger().value_or(0) != 0;
}

}  // namespace prefpane
