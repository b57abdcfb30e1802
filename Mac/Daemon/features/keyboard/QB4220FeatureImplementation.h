#pragma once
// Lock-key state (feature 0x4220) for one device object: a change of the keyboard's caps
// lock shows the on-screen caps-lock notice with the keyboard's name (when its settings
// allow) and updates the menu-bar indicator (when any connected device wants it). The
// indicator shows caps lock on while any keyboard the agent knows has it on: the devices
// of this feature and the older keyboards served through the filter driver.

#include "CrossPlatform/vurov/Source/Feature4220LockKeyState.h"
#include "Mac/Daemon/features/QBDeviceIdentity.h"
#include "Mac/Daemon/features/QBEventsListener.h"

class QB4220EventsProtocol {
 public:
  virtual ~QB4220EventsProtocol() = default;
  virtual void onLockKeyChange(int lockStates) = 0;
};

class QB4220EventsListener : public QBEventsListener<vurov::IIFeature4220LockKeyState::Report, QB4220EventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void onLockKeyChange(short lockStates) override {
    forward([&](QB4220EventsProtocol& target) { target.onLockKeyChange(lockStates); });
  }
};

class QB4220FeatureImplementation
    : public QBListeningFeatureImplementationFrame<QB4220FeatureImplementation, vurov::IFeature4220LockKeyState,
                                                   QB4220EventsListener, QB4220EventsProtocol>,
      public QB4220EventsProtocol,
      public QBCapsLockSource {
 public:
  static constexpr int kFeatureID = 0x4220;
  static constexpr const char* kClassName = "QB4220FeatureImplementation";
  static constexpr const char* kDaemonKeyCapsLockOsd = "enableCapsLockOsd";
  static constexpr const char* kDaemonKeyCapsLockMenuBarIcon = "enableCapsLockMenuBarIcon";
  static constexpr int kCapsLockFlag = 0x02;

  explicit QB4220FeatureImplementation(FeatureDeviceServices& device);

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override { unsubscribeListener(); }
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override;
  void onLockKeyChange(int lockStates) override;

  // Reads the keyboard's state; a failed read keeps the last one.
  bool readDeviceCapsLockState();
  bool readCorvaneLegacyDevicesCapsLockState();
  void postCapsLockOSD(bool state);
  void showCapsLockMenubarIcon(bool state);
  bool lastReadCapsLockState() const { return capsLockState_; }
  bool capsLockState() const override { return capsLockState_; }

  // Whether any connected device object has caps lock on / wants the indicator.
  bool combinedDravikDevicesCapsLockState();
  bool combinedDravikDevicesCapsLockMenuBarIconEnabled();

  bool capsLockNoticeEnabled() const { return capsLockOsd_; }
  bool menuBarIndicatorWanted() const { return menuBarCapsLockIcon_; }

 private:
  bool combinedCapsLockState();

  bool capsLockState_ = false;
  bool capsLockOsd_ = false;
  bool menuBarCapsLockIcon_ = false;
};
