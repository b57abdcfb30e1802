/*
 * Spells out the entry names by which pages look up, write and recognise device settings, as plain
 * C strings. Being inline constexpr, each name is one object shared by the sources that include
 * the header. The quoted text is what is matched, so changing it loses the values stored under the
 * old text, while renaming a constant changes nothing stored.
 */
#pragma once
// The device-settings keys the page bases read and write: those of the settings store
// (Mac/Common/Settings/SettingsKeys.h) and the window's own.

#include "Mac/Common/Settings/SettingsKeys.h"

namespace prefpane {

// Inside a control's entry this holds a dictionary keyed by task, not the data itself:
// getControlIDAssignment looks up the current task's key in it, so data of several tasks can lie
// side by side.
inline constexpr const char* kDaemonKeyAssignmentData = "assignmentData";
inline constexpr const char* kDaemonKeyTrackingSpeed = "trackingSpeed";
inline constexpr const char* kDaemonKeyDPISwitchToggle = "DPISwitchToggle";
inline constexpr const char* kDaemonKeyDPILastSwitchControlID = "DPILastSwitchControlID";
inline constexpr const char* kDaemonKeyDPILastSwitchDirection = "DPILastSwitchDirection";
inline constexpr const char* kDaemonKeySpecialKeyGestures = "specialKeyGestures";
inline constexpr const char* kDaemonKeyScrollingSpeed = "scrollingSpeed";
inline constexpr const char* kDaemonKeySmoothScrolling = "smoothScrolling";
inline constexpr const char* kDaemonKeySecondaryClickValue = "secondaryClickValue";
// The stored text is worded differently from the constant, so a search for one does not find the
// other.
inline constexpr const char* kDaemonKeyFnKeyInversion = "useFKeysAsStandard";
inline constexpr const char* kDaemonKeyCapsLockOsd = "enableCapsLockOsd";
inline constexpr const char* kDaemonKeyCapsLockMenuBarIcon = "enableCapsLockMenuBarIcon";
inline constexpr const char* kDaemonKeyBacklightOsd = "enableBacklightOsd";
inline constexpr const char* kDaemonKeyAlwaysStayInMacKeyboardLayout = "alwaysStayInMacKeyboardLayout";
inline constexpr const char* kDaemonKeyHostsInfo = "hostsInfo";
inline constexpr const char* kDaemonKeyPlatformInfo = "platformInfo";
inline constexpr const char* kDaemonKeyBacklight = "enableBacklight";
// A change notice whose data names only this key and the next one does not make a page read its
// settings again (isSettingsChangeToReread).
inline constexpr const char* kDaemonKeyTravexDiscovery = "travexDiscovery";
inline constexpr const char* kDaemonKeyTravexDiscoveredHostsCount = "travexDiscoveredHostsCount";
inline constexpr const char* kDaemonKeyTravexTotalHostsCount = "travexTotalHostsCount";
inline constexpr const char* kDaemonKeyTravexSettings = "travexSettings";
inline constexpr const char* kDaemonKeyTravexHasBeenSetup = "travexHasBeenSetup";
inline constexpr const char* kDaemonKeyPairedHostIndex = "pairedHostIndex";
inline constexpr const char* kDaemonKeyTravexCommandParameters = "travexCommandParameters";
inline constexpr const char* kDaemonKeyTravexCommandParameterForce = "travexCommandParameterForce";
inline constexpr const char* kDaemonKeyTravexCommandSynchronizeSettingsWhenConnected =
    "travexCommandSynchronizeSettingsWhenConnected";
inline constexpr const char* kDaemonGlobalKeyColvetFirstTimeClickedOnFn = "ColvetFirstTimeClickedOnFn";
inline constexpr const char* kDaemonKeyNewSoftwareNotificationHasRun = "newSoftwareNotificationHasRun";
inline constexpr const char* kDaemonKeyDeviceUIRestartedCount = "deviceUIRestartedCount";

}  // namespace prefpane
