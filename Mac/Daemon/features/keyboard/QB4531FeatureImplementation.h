#pragma once
// Multi-platform keyboard (feature 0x4531) for one device object: keeps the platform name
// of each host slot in the device settings, tells the settings window of every platform
// change the keyboard reports, and, while the user wants the keyboard to stay in this
// computer's layout, sets the host in use to the first platform the keyboard describes as
// Linux, at setup and again after each platform change. (A Mac layout would put Super
// where a Linux keymap expects Alt, so this computer's layout is the Linux one.)

#include <memory>

#include "CrossPlatform/vurov/Source/Feature4531MultiPlatform.h"
#include "Mac/Daemon/features/keyboard/QBMultiPlatformInterface.h"
#include "Mac/Daemon/features/QBEventsListener.h"

class QB4531EventsProtocol {
 public:
  virtual ~QB4531EventsProtocol() = default;
  virtual void onPlatformChangeEventNewHostIndexNewPlatformSettingNewPlatformSource(int newHostIndex,
                                                                                   int newPlatformSetting,
                                                                                   int newPlatformSource) = 0;
};

class QB4531EventsListener
    : public QBEventsListener<vurov::IIFeature4531MultiPlatform::Report, QB4531EventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void onPlatformChangeEvent(short newHostIndex, short newPlatformSetting, short newPlatformSource) override {
    forward([&](QB4531EventsProtocol& target) {
      target.onPlatformChangeEventNewHostIndexNewPlatformSettingNewPlatformSource(newHostIndex, newPlatformSetting,
                                                                                 newPlatformSource);
    });
  }
};

class QB4531FeatureImplementation
    : public QBListeningFeatureImplementationFrame<QB4531FeatureImplementation, vurov::IFeature4531MultiPlatform,
                                                   QB4531EventsListener, QB4531EventsProtocol,
                                                   QBCachedFeatureImplementation>,
      public QB4531EventsProtocol {
 public:
  static constexpr int kFeatureID = 0x4531;
  static constexpr const char* kClassName = "QB4531FeatureImplementation";
  static constexpr const char* kDaemonKeyAlwaysStayInMacKeyboardLayout = "alwaysStayInMacKeyboardLayout";
  static constexpr const char* kDaemonKeyPlatformInfo = "platformInfo";
  // The platform flag of this computer's layout.
  static constexpr std::uint32_t kThisComputersPlatformFlag = 0x0400;
  // Device notification type: the platform changed.
  static constexpr int kPlatformChangedNotification = 0;

  explicit QB4531FeatureImplementation(FeatureDeviceServices& device);

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override;
  void onPlatformChangeEventNewHostIndexNewPlatformSettingNewPlatformSource(int newHostIndex, int newPlatformSetting,
                                                                           int newPlatformSource) override;

  // The index of the first platform flagged as this computer's; 0 when none is.
  int getFirstPlatformIndexForThisComputer() const;
  bool deviceShouldStayInThisComputersLayout() const { return stayInThisComputersLayout_; }

 private:
  void refreshDeviceSettingsWithLatestPlatformInfoShouldNotify(bool notify);
  plist::Array platformInformationSettings() const;

  bool stayInThisComputersLayout_ = false;
  std::unique_ptr<QBMultiPlatformInterface> multiPlatformInterface_;
};
