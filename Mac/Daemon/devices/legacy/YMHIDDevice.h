#pragma once
// The legacy device object (a Bluetooth device served through the filter driver) as the
// feature setup from stored settings sees it (LegacyFeatureSetup.h): its Vextor 2.0 feature
// tasks, its named HID tasks, the missed-event set and its event service.

#include <cstdint>
#include <string>

#include "Platform/plist/Value.h"

// A Vextor 2.0 feature task. Each feature's own operations are below.
class QBVxr200Feature {
 public:
  virtual ~QBVxr200Feature() = default;
};

class QBVxr200Feature0005 : public QBVxr200Feature {  // device name and type
 public:
  virtual bool isSupported() const = 0;
  virtual int deviceType() const = 0;  // 0: keyboard
};

class QBVxr200FeatureBattery : public QBVxr200Feature {  // 0x1000 and 0x1004
 public:
  virtual void setEnableLowBatteryOsd(bool enable) = 0;
};

class QBVxr200Feature1981 : public QBVxr200Feature {  // keyboard backlight
 public:
  virtual void setPeriod(std::int64_t seconds) = 0;
  virtual void enableOsd(bool enable) = 0;
};

class QBVxr200FeatureFnInversion : public QBVxr200Feature {  // 0x40A0 and 0x40A2
 public:
  virtual void setFnKeyInversion(bool inverted) = 0;
};

class QBVxr200Feature6110 : public QBVxr200Feature {  // touch
 public:
  virtual void setMode(int mode) = 0;
};

class QBVxr200Feature1B00 : public QBVxr200Feature {  // special keys
 public:
  virtual void enableReportingDaemonKeyEnable(const std::string& daemonKey, bool enable) = 0;
};

class QBVxr200Feature2001 : public QBVxr200Feature {  // button swap
 public:
  virtual void setButtonSwap(bool swapped) = 0;
};

// A named HID task of a legacy device.
class QBHIDTask {
 public:
  virtual ~QBHIDTask() = default;
};

class YMHIDDevice;

class QBHIDTaskOsdCapsLock : public QBHIDTask {  // "osd_capslock"
 public:
  virtual void onDriverEventEnable(YMHIDDevice& device, bool enable) = 0;
  virtual void setEnableCapsLockOsd(bool enable) = 0;
  virtual void setEnableCapsLockMenuBar(bool enable) = 0;
};

class QBHIDTaskOsdBattery : public QBHIDTask {  // "osd_warning"
 public:
  virtual void setLongPeriod(std::int64_t seconds) = 0;
};

// The touch gesture device of the device's HID service entry.
class QBGestureDevice {
 public:
  virtual ~QBGestureDevice() = default;
  virtual void setupDeviceGblSettings(const plist::Dictionary& deviceSettings,
                                      const plist::Dictionary& globalSettings) = 0;
  virtual bool engineConfigured() const = 0;
};

class YMHIDDevice {
 public:
  virtual ~YMHIDDevice() = default;
  virtual std::uint32_t productId() const = 0;

  virtual QBVxr200Feature* vxr200GetFeature(std::uint16_t featureId) = 0;
  virtual void vxr200AddFeature(std::uint16_t featureId) = 0;
  virtual QBHIDTask* hidGetTask(const std::string& name) = 0;
  virtual bool hidAddTask(const std::string& name) = 0;

  virtual unsigned getMissedEventNotification() const = 0;
  virtual void clrMissedEventNotification(unsigned bits) = 0;
  // Asks the device's event service to report the current key states.
  virtual void requestStates(int what) = 0;
  // The gesture device of the HID service entry, or nullptr.
  virtual QBGestureDevice* gestureDevice() = 0;
};
