#pragma once
// Keys and constants of the settings store.

#include <cstdint>

inline constexpr std::uint32_t kDaemonGlobalSettingsKey = 0xFFFF;

inline constexpr const char* kDaemonKeySettingsMergedVersion = "settingsMergedVersion";
inline constexpr const char* kDaemonKeyUnitIdSettingsMergedVersion = "unitIdSettingsMergedVersion";
inline constexpr const char* kDaemonKeyUnitIdSettings = "unitIdSettings";
inline constexpr const char* kDaemonKeyScrollDirectionNatural = "scrollDirectionNatural";
inline constexpr const char* kDaemonKeyTravexCommand = "travexCommand";
inline constexpr const char* kDaemonKeyControlIDPreferences = "controlIDPreferences";
inline constexpr const char* kDaemonKeyCurrentAssignment = "currentAssignment";

inline constexpr const char* kDaemonGlobalKeyTouchpadOneFingerDrag = "touchpadOneFingerDrag";
inline constexpr const char* kDaemonGlobalKeyTouchpadOneFingerDragLock = "touchpadOneFingerDragLock";
inline constexpr const char* kDaemonGlobalKeyTouchpadScrolling = "touchpadScrolling";
inline constexpr const char* kDaemonGlobalKeyTouchpadScrollingInertia = "touchpadScrollingInertia";
inline constexpr const char* kDaemonGlobalKeyMouseScrolling = "mouseScrolling";
inline constexpr const char* kDaemonGlobalKeyMouseScrollingInertia = "mouseScrollingInertia";
inline constexpr const char* kDaemonGlobalKeyTouchpadDoubleClickSpeed = "touchpadDoubleClickSpeed";
inline constexpr const char* kDaemonGlobalKeyMouseDoubleClickSpeed = "mouseDoubleClickSpeed";
inline constexpr const char* kDaemonGlobalKeyLowBatteryOsd = "lowBatteryOsd";
inline constexpr const char* kDaemonGlobalKeyLaunchDictation = "launchDictation";
inline constexpr const char* kDaemonGlobalKeyAutomaticCheckUpdates = "automaticCheckUpdates";
inline constexpr const char* kDaemonGlobalKeySystemHasRestarted = "systemHasRestarted";
inline constexpr const char* kDaemonGlobalKeySettingOSVersion = "settingsOSVersion";
inline constexpr const char* kDaemonGlobalKeyShowTravexIconOnMenuBar = "showTravexIconOnMenuBar";
inline constexpr const char* kDaemonGlobalKeyHostId = "hostId";
inline constexpr const char* kDaemonGlobalKeyFirstRunRequestSent = "firstRunRequestSent";
inline constexpr const char* kDaemonGlobalKeyFirstRunRequestSentVersion = "firstRunRequestSentVersion";
inline constexpr const char* kDaemonKeyPluginNotificationPresented = "pluginNotificationPresented";
inline constexpr const char* kDaemonGlobalKeyBatteryDrainDisabled = "batteryDrainDisabled";
// Kept by the agent while a receiver of the newer family, resp. the unifying receiver, is
// connected; reset at launch.
inline constexpr const char* kDaemonGlobalKeySarnikReceiverConnected = "sarnikReceiverConnected";
inline constexpr const char* kDaemonGlobalKeyPellowUnifiedReceiverConnected = "pellowUnifiedReceiverConnected";

// The device notification type that announces changed global settings.
inline constexpr int kDaemonNotificationGlobalSettingsChanged = 7;
