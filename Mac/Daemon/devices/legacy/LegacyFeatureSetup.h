#pragma once
// The setup steps that give a legacy device its Vextor 2.0 feature tasks and named HID
// tasks, each created when the device has none yet, and apply the stored settings to them.
// The device object runs them from its setup (one step per feature id it reports); they
// read the settings they are handed and change only the device.

#include <cstdint>

#include "Mac/Daemon/devices/legacy/YMHIDDevice.h"
#include "Platform/plist/Value.h"

class QBSettingsManager;

namespace LegacyFeatureSetup {

void _add_F0005PidDict(YMHIDDevice& device, const plist::Dictionary& settings);
void _add_F1000GblDict(YMHIDDevice& device, const plist::Dictionary& global);
void _add_F1004GblDict(YMHIDDevice& device, const plist::Dictionary& global);
void _add_F1981PidDict(YMHIDDevice& device, const plist::Dictionary& settings);
void _add_F40A0PidDict(YMHIDDevice& device, const plist::Dictionary& settings);
void _add_F40A2PidDict(YMHIDDevice& device, const plist::Dictionary& settings);
void _add_F6110PidDictGblDict(YMHIDDevice& device, const plist::Dictionary& settings,
                              const plist::Dictionary& global);
void _add_F1B00GblDict(YMHIDDevice& device, const plist::Dictionary& global);
void _add_F2001PidDict(YMHIDDevice& device, const plist::Dictionary& settings);
// true only when this call created the "osd_capslock" task.
bool _add_CapsLockOSDPidDict(YMHIDDevice& device, const plist::Dictionary& settings);
bool _add_BatteryWarningOSDPeriod(YMHIDDevice& device, std::int64_t periodSeconds);
bool _add_LaunchDictation(YMHIDDevice& device);
// The caps-lock step with the device's stored settings (its product id, unit 0); asks the
// device for its key states when the step created the task.
void configureCapsLock(QBSettingsManager& store, YMHIDDevice& device);
bool IsLegacyKeyboardA(const YMHIDDevice& device);

}  // namespace LegacyFeatureSetup
