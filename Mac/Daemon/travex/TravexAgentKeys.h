#pragma once
// The names the agent's cross-computer implementation shares with the settings window and
// the status item: device settings keys, command parameters, global settings keys, the
// status item's notifications and their user info keys, and the analytics notifications.

#include "Mac/Common/Settings/SettingsKeys.h"

namespace travex_keys {

// The command key is the settings store's kDaemonKeyTravexCommand.

// Device settings.
inline constexpr const char* kDaemonKeyTravexSettings = "travexSettings";
inline constexpr const char* kDaemonKeyTravexDiscovery = "travexDiscovery";
inline constexpr const char* kDaemonKeyTravexDiscoveredHostsCount = "travexDiscoveredHostsCount";
inline constexpr const char* kDaemonKeyTravexTotalHostsCount = "travexTotalHostsCount";
inline constexpr const char* kDaemonKeyTravexCommandParameters = "travexCommandParameters";
inline constexpr const char* kDaemonKeyTravexCommandParameterForce = "travexCommandParameterForce";
inline constexpr const char* kDaemonKeyTravexCommandSynchronizeSettingsWhenConnected =
    "travexCommandSynchronizeSettingsWhenConnected";
inline constexpr const char* kDaemonKeyTravexHasBeenSetup = "travexHasBeenSetup";

// Discovery states.
inline constexpr const char* kDiscoveryRunning = "running";
inline constexpr const char* kDiscoveryProgress = "progress";
inline constexpr const char* kDiscoveryTimedOut = "timedout";
inline constexpr const char* kDiscoveryDone = "done";

// Global settings.
inline constexpr const char* kGlobalHostId = "hostId";
inline constexpr const char* kGlobalUSBChargingTravexDisabled = "USBChargingTravexDisabled";
inline constexpr const char* kGlobalShowTravexIconOnMenuBar = "showTravexIconOnMenuBar";

// The machine-wide general settings.
inline constexpr const char* kGeneralTravexEnabled = "travex_enabled";
inline constexpr const char* kGeneralSilentModeEnabled = "silent_mode_enabled";

// The status item's notifications.
inline constexpr const char* kStatusItemUpdateNotification = "QBUITravexStatusItem_UpdateNotification";
inline constexpr const char* kStatusItemReportingTravexDevice =
    "QBUITravexStatusItem_UpdateNotification_ReportingTravexDevice";
inline constexpr const char* kStatusItemReportingDravikDevice =
    "QBUITravexStatusItem_UpdateNotification_ReportingDravikDevice";
inline constexpr const char* kStatusItemTravexState = "QBUITravexStatusItem_UpdateNotification_TravexState";
inline constexpr const char* kStatusItemDisconnectedHostName =
    "QBUITravexStatusItem_UpdateNotification_DisconnectedHostName";
inline constexpr const char* kStatusItemShowHideNotification = "QBUITravexStatusItem_ShowHideNotification";
inline constexpr const char* kStatusItemShowHideNotificationKey = "QBUITravexStatusItem_ShowHideNotificationKey";
inline constexpr const char* kStatusItemRemovedNotification = "QBUITravexStatusItem_RemovedNotification";

// Analytics notifications; the object is the mouse's unit id.
inline constexpr const char* kNotificationDeviceConnected = "com.corvane.manager.analytics.deviceconnection";
inline constexpr const char* kNotificationDeviceSwitched = "com.corvane.manager.analytics.deviceswitch";
// The user info key that carries the unit id of those two.
inline constexpr const char* kAnalyticsUnitId = "unitId";

// The settings window's device notification.
inline constexpr const char* kDaemonDeviceNotification = "com.corvane.manager.daemon.device_notification";
inline constexpr int kDeviceNotificationSettingsChanged = 7;
inline constexpr int kDeviceNotificationHostConnection = 8;
inline constexpr int kDeviceNotificationHostAdded = 9;

}  // namespace travex_keys
