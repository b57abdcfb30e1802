#pragma once
// What the feature implementations ask of the rest of the agent beyond the device object:
// the agent's user defaults, its translated texts, how long the user has been idle, the
// on-screen notices, analytics and the computer's will-sleep moment. The agent's composition makes its own and hands it to the device
// objects it has made (DeviceObjectWiring, a required wire), which hand it to their
// implementations (FeatureDeviceServices::featureServices()). This class answers as the
// desktop does where the agent's services add nothing: the idle time of the X server
// ($DISPLAY; without one the user counts as present); its notices and analytics go
// nowhere, and will-sleep comes only when someone calls postWillSleep().

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/Utils/PauseableSafeExecutor.h"
#include "Mac/Daemon/features/DeviceStrings.h"
#include "Platform/plist/Value.h"

namespace defaults {
class UserDefaults;
}  // namespace defaults
namespace desktop {
class UserNotifications;
class Launcher;
}  // namespace desktop
namespace pointing {
class Screens;
}  // namespace pointing
namespace runloop {
class RunLoop;
}  // namespace runloop
class QBAccessibilityPermission;
class LeftHandedSetting;

// An on-screen notice a feature implementation raises.
struct QBFeatureNotice {
  enum class Kind { BatteryWarning, FamilyBatteryWarning, FamilyBacklight, FunctionalLock, Backlight, CapsLock };
  Kind kind = Kind::BatteryWarning;
  // Battery level (percent), backlight level, Fn lock state (0 or 1), or the caps-lock
  // flags (QBCapsLockNoticeFlags).
  int value = 0;
  std::string information;  // device name, or the backlight status as decimal text
};

// The caps-lock event's flags.
namespace QBCapsLockNoticeFlags {
constexpr int kCapsLockOn = 0x01;
constexpr int kShowNotice = 0x02;
constexpr int kUpdateMenuBarIndicator = 0x04;
}  // namespace QBCapsLockNoticeFlags

class QBFeatureServices {
 public:
  // `mainLoop` is the loop the device objects made with the services and all they make
  // run on (their timers, the work they post, the sources they watch). Access to uinput
  // is checked by a permission of these services' own (over /dev/uinput). `mainLoop` and
  // `userDefaults` outlive the services; `texts` answers (an empty lookup:
  // std::invalid_argument).
  QBFeatureServices(runloop::RunLoop& mainLoop, const defaults::UserDefaults& userDefaults,
                    device_strings::Lookup texts);
  virtual ~QBFeatureServices() = default;

  // The loop the services were made for: where the device objects and their
  // implementations, gestures and actions run.
  runloop::RunLoop& mainLoop() const { return mainLoop_; }
  // The device-library executor whose jobs run on that loop (MainThreadExecutor.h), made
  // with the services: the device library's events reach the agent through it.
  const pauseable_safe_executor& mainThreadExecutor() const { return mainThreadExecutor_; }
  // The agent's user defaults: the developer and tuning keys the implementations read.
  const defaults::UserDefaults& userDefaults() const { return userDefaults_; }
  // The agent's translated texts the implementations show (platform and system names,
  // notices): empty text for a key without a translation.
  const device_strings::Lookup& texts() const { return texts_; }

  // Seconds since the user last touched the computer; 0 where that cannot be known.
  virtual double secondsIdle();
  // Posts a notice; true when it was handled.
  virtual bool postNotice(const QBFeatureNotice& /*notice*/) { return false; }
  // Analytics "battery_status_change" of a device.
  virtual void batteryChangeStatusForDeviceUnitDictionary(std::uint32_t /*modelId*/, std::uint32_t /*unitId*/,
                                                          const plist::Dictionary& /*data*/) {}
  // Analytics: the device was sent to another computer.
  virtual void deviceTravexedOut(std::uint32_t /*unitId*/) {}

  using Observer = std::shared_ptr<void>;

  // ---- application plug-ins ----
  // A plug-in manifest's path for a device model; none when there is none.
  virtual std::optional<std::string> manifestFilePath(std::uint32_t /*modelId*/, const std::string& /*manifestName*/,
                                                      const std::string& /*guid*/) {
    return std::nullopt;
  }
  // The default assignment data of a task's action or gesture handler; none without.
  virtual std::optional<plist::Dictionary> defaultAssignmentDataForTask(int /*taskId*/) { return std::nullopt; }
  // The user's Application Support folder (PathUtils: $XDG_DATA_HOME, else ~/.local/share).
  virtual std::string applicationSupportFolder();
  // The desktop's user notices; none where the agent shows none.
  virtual desktop::UserNotifications* userNotifications() { return nullptr; }
  // The address that marks the application delegate's own notices in their user info.
  virtual std::uint64_t applicationDelegateAddress() { return 0; }
  // Whether the suite's installer runs: the shipped script Scripts/isInstallerRunning.sh
  // of the agent's resources prints something. Waits for the script.
  virtual bool isInstallerRunning();
  // When a process started; none when it is gone.
  virtual std::optional<plist::Date> processStartTime(std::uint32_t pid);
  // When the settings window started, or, when it does not run, when its program was last
  // read; none when neither is known.
  virtual std::optional<plist::Date> settingsApplicationReferenceTime();

  // ---- usage analytics ----
  // Whether the user agreed to analytics.
  virtual bool analyticsEnabled() { return false; }
  // Events "mouse_scrollwheel_usage" and "mouse_thumbwheel_usage".
  virtual void mouseScrollWheelUsageForDeviceUnitAppNameDictionary(std::uint32_t /*modelId*/, std::uint32_t /*unitId*/,
                                                                  const std::string& /*appName*/,
                                                                  const plist::Dictionary& /*usage*/) {}
  virtual void mouseThumbWheelUsageForDeviceUnitAppNameDictionary(std::uint32_t /*modelId*/, std::uint32_t /*unitId*/,
                                                                 const std::string& /*appName*/,
                                                                 const plist::Dictionary& /*usage*/) {}
  // The analytics cache of wheel usage batches, by device model id. The default keeps
  // them in this process only.
  enum class Wheel { Scroll, Thumb };
  // The key of the pointer-travel records in the same cache.
  static constexpr int kTravelRecords = 100;
  virtual std::optional<plist::Dictionary> wheelDictionaryForDevice(Wheel wheel, std::uint32_t modelId);
  virtual void saveWheelDataForDevice(Wheel wheel, const plist::Dictionary& usage, std::uint32_t modelId);
  virtual void removeWheelDataForDevice(Wheel wheel, std::uint32_t modelId);
  // Now, for the time stamps of analytics batches.
  virtual plist::Date now();
  // `willChange` and `didChange` run around each switch of the analytics opt-in these
  // services are told of (with the new value) until the returned token is released.
  Observer observeAnalyticsEnabled(std::function<void(bool)> willChange, std::function<void(bool)> didChange);
  void postAnalyticsEnabledWillChange(bool enabled);
  void postAnalyticsEnabledDidChange(bool enabled);
  // The application-profile part of settings-change analytics ({"app_name", "app_ver"} of
  // the application in front), given by the one delegate set last with these services (a
  // dial keyboard). The returned token clears the delegate when released, unless another
  // one was set since.
  using ApplicationProfileDelegate = std::function<std::optional<plist::Dictionary>()>;
  std::shared_ptr<void> setApplicationProfileDelegate(ApplicationProfileDelegate delegate);
  // The delegate's dictionary; none without a delegate or when it gives none.
  std::optional<plist::Dictionary> applicationProfileDictionaryForAnalytics();

  // Analytics: a resolution change made with a device button (mode 1: the alternate
  // speed).
  virtual void DPIValueChangedForModeStartEndProductExtendedUnit(int /*mode*/, unsigned /*start*/, unsigned /*end*/,
                                                                 std::uint32_t /*modelId*/,
                                                                 std::uint32_t /*extendedModelId*/,
                                                                 std::uint32_t /*unitId*/) {}

  // Analytics of the gesture handlers: a gesture was performed (context 0 outside the "Fn"
  // group, 1 in it, 2 from the virtual gesture button); the group form returns the group
  // identifier used (an empty group asks for a new one; the one given when nothing was
  // sent); a resolution mode switched with a gesture (1: the alternate speed) to the value.
  virtual void gesturePerformed(const std::string& /*name*/, int /*context*/) {}
  virtual std::string gesturePerformedWithGroup(const std::string& /*name*/, int /*context*/,
                                                const std::string& group) {
    return group;
  }
  virtual void dpiModeChanged(int /*mode*/, std::uint16_t /*value*/, std::uint32_t /*modelId*/,
                              std::uint32_t /*extendedModelId*/, std::uint32_t /*unitId*/) {}
  // A local notification without an object (none listens in the agent).
  virtual void postLocalNotification(const std::string& /*name*/) {}

  // Analytics "mouse_button_click" of one counted record, and "virtual_thumbwheel_usage"
  // of the raw wheel.
  virtual void mouseButtonClickCountForDeviceUnitDictionary(std::uint32_t /*modelId*/, std::uint32_t /*unitId*/,
                                                            const plist::Dictionary& /*record*/) {}
  virtual void mouseVirtualThumbWheelUsageForDeviceUnitDictionary(std::uint32_t /*modelId*/,
                                                                  std::uint32_t /*unitId*/,
                                                                  const plist::Dictionary& /*usage*/) {}
  // The analytics cache's click records of a device model (an array; Null when none). The
  // default keeps them in this process only.
  virtual plist::Value mouseClickArrayForDevice(std::uint32_t modelId);
  virtual void saveMouseClickArrayForDevice(const plist::Value& array, std::uint32_t modelId);
  virtual void removeMouseClickDataForDevice(std::uint32_t modelId);
  // Analytics: a tilt of the wheel was clicked (direction 2: left).
  virtual void tiltClickPerformedForProductExtendedDirection(std::uint32_t /*modelId*/,
                                                             std::uint32_t /*extendedModelId*/, int /*direction*/) {}

  // ---- what a diverted wheel needs ----
  // Whether the agent may post input events for the user (/dev/uinput writable), as the
  // services' permission answers; `granted` runs once on the main loop when access comes
  // later.
  virtual bool isAccessibilityApproved();
  virtual void registerForAccessibilityResponse(std::function<void()> granted);
  virtual void requestAccessibilityIfNeededForDevice(std::uint32_t modelId, std::uint32_t unitId);
  // `changed` runs on the main loop at every modifier change of the X server's keyboard
  // until the returned token is released (whether Option is held the wheel services say).
  virtual Observer observeModifierFlags(std::function<void()> changed);
  // Whether Adobe Photoshop owns the window under the pointer.
  virtual bool isPhotoshopUnderMouseCursor();

  // ---- keyboards ----
  // Caps lock on at any older keyboard served through the filter driver.
  virtual bool legacyKeyboardsCapsLockOn() { return false; }
  // Starts programs (a help page through xdg-open); the default spawns them.
  virtual desktop::Launcher* launcher();
  // The user's locale identifier ("en_US", "ja_JP").
  virtual std::string localeIdentifier();
  // The folder of the agent's own resources (help pages): beside the program in a build
  // tree, else the installed share folder.
  virtual std::string resourcesFolder();
  // The agent's translation of a text (its tables, the brand as the user's region names
  // it); the text itself where there is none.
  virtual std::string localizedString(const std::string& key);

  // ---- the dial ----
  // Declares local user activity under a name (wakes the display, delays the screen saver).
  virtual void declareUserActivity(const std::string& name);
  // Analytics of one dial event: touch, rotation state, ratchet mode (0 free wheel, 1
  // ratchet), delta, tap, press.
  struct VantorAnalyticsEvent {
    int touch = 0;
    int rotate = 0;
    std::uint8_t ratchetMode = 0;
    int delta = 0;
    int tap = 0;
    int press = 0;
    bool operator==(const VantorAnalyticsEvent&) const = default;
  };
  virtual void vantorEventTriggeredForUnit(const VantorAnalyticsEvent& /*event*/, std::uint32_t /*unitId*/) {}

  // ---- pointer travel ----
  // Analytics "mouse travel" of a finished period.
  virtual void mouseTravelFeatureForDeviceUnitDictionary(std::uint32_t /*modelId*/, std::uint32_t /*unitId*/,
                                                         const plist::Dictionary& /*period*/) {}
  // The analytics cache's period record of a device model. The default keeps it in this
  // process only.
  virtual std::optional<plist::Dictionary> mouseMovementDictionaryForDevice(std::uint32_t modelId);
  virtual void saveMouseMovementWithDictionaryForDevice(const plist::Dictionary& period, std::uint32_t modelId);
  virtual void removeMouseMovementDataForDevice(std::uint32_t modelId);
  // The desktop's pointer acceleration on the scale of the travel records (the factor
  // times 65536 / 9830.4, truncated); 0 when it cannot be read.
  virtual int systemMouseAcceleration();
  // One {"screenwidth", "screenheight", "originx", "originy"} per monitor of the desktop's
  // screens (by default the X11 desktop of $DISPLAY), in the desktop's order; empty
  // without a display.
  virtual plist::Array screenLayout();
  // Where screenLayout reads the monitors; call it at start-up, on the main loop.
  void setScreens(std::shared_ptr<pointing::Screens> screens);
  // `changed` runs on the main loop when screens come, go or change their geometry, until
  // the returned token is released.
  virtual Observer observeScreenChanges(std::function<void()> changed);
  // The desktop's left-handed setting the mice's button swap follows: the one set (the
  // agent sets the desktop's at start-up), else one that never swaps, made on first use.
  LeftHandedSetting& leftHandedSetting();
  // Call it before the first use, on the main loop.
  void setLeftHandedSetting(std::shared_ptr<LeftHandedSetting> setting);

  // ---- hosts ----
  // The computer's name as the user gave it (else its host name), and its system's version
  // and type as a multi-host device stores them (3: Linux).
  virtual std::string computerName();
  virtual std::string operatingSystemVersion();
  virtual int operatingSystemType() { return 3; }

  // ---- device objects ----
  // The notifications about the device objects made with these services: they post here,
  // and what follows them observes here.
  DeviceNotificationCenter& deviceNotifications() { return deviceNotifications_; }

  // ---- will-sleep ----
  // `handler` runs (on the main loop) each time these services are told the computer is
  // about to sleep, until the returned token is released.
  Observer observeWillSleep(std::function<void()> handler);
  // The computer is about to sleep (on the main loop).
  void postWillSleep();

 protected:
  // The services check access with `accessibility` (not null: std::invalid_argument).
  QBFeatureServices(runloop::RunLoop& mainLoop, const defaults::UserDefaults& userDefaults,
                    std::shared_ptr<QBAccessibilityPermission> accessibility, device_strings::Lookup texts);

 private:
  // First, so that it outlives the plug-in host below, which observes it.
  DeviceNotificationCenter deviceNotifications_;

  // The opt-in and will-sleep observers and the profile delegate; the tokens handed out
  // hold them weakly.
  struct Subscriptions;

  runloop::RunLoop& mainLoop_;
  const pauseable_safe_executor mainThreadExecutor_;
  const defaults::UserDefaults& userDefaults_;
  std::shared_ptr<QBAccessibilityPermission> accessibility_;
  const device_strings::Lookup texts_;
  std::shared_ptr<Subscriptions> subscriptions_;
  // Made on first use; set before (at start-up, on the main loop).
  std::shared_ptr<pointing::Screens> screens_;
  std::shared_ptr<LeftHandedSetting> leftHanded_;
};
