#pragma once
// What the legacy path needs of the rest of the agent, handed in once: the main loop, the
// distributed notifications, the interface object's calls, the on-screen notices, the
// settings, the persistent device information, the injector and the user's idle time.
// The device information and the loop are required (references); every other member has a
// harmless default, so a test sets only what it looks at.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

class QBBatteryState;
class QBDeviceInfoManager;
class YMLegacyHIDDevice;
class LegacyGestureDevice;
class QBHIDGlobalCapsLockStates;
class QBHIDGlobalBatteryStates;
namespace agent {
struct YMEvent;
}
namespace ipc {
class NotificationCenter;
}

// The synthetic input the legacy devices produce. The agent's implementation posts through
// the injector and runs registry tasks (LegacyAgentInjections); tests record.
class LegacyInjections {
 public:
  virtual ~LegacyInjections() = default;
  virtual void smartZoom() = 0;
  virtual void missionControl() = 0;
  virtual void appExpose() = 0;
  virtual void launchpad() = 0;
  virtual void dashboard() = 0;
  virtual void dictionaryLookup() = 0;
  virtual void moveToLeftSpace() = 0;
  virtual void moveToRightSpace() = 0;
  // A task of the action registry (the dashboard -100, browser back 59 and forward 61).
  virtual void runTask(int32_t taskId) = 0;
  // The dictation action.
  virtual void dictation() = 0;
  // A key code down or up at the session tap (the Fn key is 63).
  virtual void postKeyCode(uint16_t keyCode, bool down) = 0;
};

struct LegacyContext {
  // Both outlive the context and whatever it is handed to.
  LegacyContext(QBDeviceInfoManager& deviceInfo, runloop::RunLoop& loop) : deviceInfo(deviceInfo), loop(loop) {}

  // The per-device values the devices keep (the control tables, the feature tasks' values).
  QBDeviceInfoManager& deviceInfo;
  // The agent's main loop: the devices' timers, the event services' reads.
  runloop::RunLoop& loop;
  ipc::NotificationCenter* notifications = nullptr;
  LegacyInjections* injections = nullptr;

  // The interface object.
  std::function<void()> updateByHidObserver;
  std::function<void(uint32_t productId, bool driverMissing)> maybeShowRestartRequiredNotification;
  std::function<bool(uint32_t productId)> isLegacyHalvetDevice;
  std::function<void(YMLegacyHIDDevice&)> completeDeviceConfiguration;
  std::function<void(uint32_t productId, const std::string& address, int type, const std::string& name)>
      updateNameAndType;
  std::function<void(uint32_t featureId, uint32_t productId, const std::string& address, const QBBatteryState& state)>
      updateBatteryInfo;
  // The settings store's caps-lock set-up of a keyboard (adds its caps-lock task).
  std::function<void(YMLegacyHIDDevice&)> configureCapsLock;
  // Caps lock of the library's devices: on anywhere, and whether they want the menu-bar icon.
  std::function<bool()> combinedDravikDevicesCapsLockState;
  std::function<bool()> combinedDravikDevicesCapsLockMenuBarIconEnabled;
  // Checks whether the product's device package needs updating.
  std::function<void(uint32_t productId)> checkPackageUpdate;
  std::function<std::string(uint32_t productId)> packagePath;

  // The on-screen notice centre: the theatre, and holding notices back for a while.
  std::function<void(agent::YMEvent&)> postEvent;
  std::function<void(double seconds)> suspendNoticesFor;

  // The settings of (product id, unit 0) and the global settings; updates of a device's.
  std::function<std::optional<plist::Dictionary>(uint32_t productId)> deviceSettings;
  std::function<plist::Dictionary()> globalSettings;
  std::function<void(uint32_t productId, const plist::Dictionary& preferences)> updateDeviceSettings;

  // The desktop's scrolling direction for this mouse is natural.
  std::function<bool(const YMLegacyHIDDevice&)> scrollingDirectionNatural;
  // Seconds since the user's last input; nullopt when it cannot be had.
  std::function<std::optional<uint32_t>()> userIdleSeconds;
  // Wall-clock seconds since 1970 (fractional); the loop's clock drives the timers.
  std::function<double()> wallClock;

  // The HID descriptions property list ("HID Descriptions"); empty when absent.
  std::function<plist::Array()> loadHIDDescriptions;

  // The gesture device of a touch product's gesture feature (0x6120, 0x6150, 0x6160); none
  // when unset.
  std::function<std::unique_ptr<LegacyGestureDevice>(uint16_t gestureFeature)> makeGestureDevice;

  // Every legacy device object alive (the registry's), and the state the legacy devices share.
  std::function<std::vector<YMLegacyHIDDevice*>()> legacyDevices;
  QBHIDGlobalCapsLockStates* capsLockStates = nullptr;
  QBHIDGlobalBatteryStates* batteryStates = nullptr;

  // Helpers with the defaults applied.
  double now() const;
  QBDeviceInfoManager& infoStore() const { return deviceInfo; }
};
