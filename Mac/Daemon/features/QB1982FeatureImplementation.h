#pragma once
// Backlight (feature 0x1982) for one device object: writes the user's backlight settings
// to the keyboard when they changed since the last write; on connection the keyboard's own
// configuration wins over stale settings (stored, and the settings window told with
// notification type 7); the keyboard's backlight reports of one family show a notice.

#include <cstdint>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature1982Backlight.h"
#include "Mac/Daemon/features/QBEventsListener.h"

class QB1982EventsProtocol {
 public:
  virtual ~QB1982EventsProtocol() = default;
  virtual void onBacklightInfoEventLevelStatusEffect(short levels, short level, short status, short effect) = 0;
};

class QB1982EventsListener : public QBEventsListener<vurov::IIFeature1982Backlight::Report, QB1982EventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void onBacklightInfoEvent(vurov::Byte levels, vurov::Byte level, vurov::IIFeature1982Backlight::BacklightStatus status,
                            vurov::IIFeature1982Backlight::BacklightEffect effect) override {
    forward([&](QB1982EventsProtocol& target) {
      target.onBacklightInfoEventLevelStatusEffect(static_cast<short>(levels & 0xFF), static_cast<short>(level & 0xFF),
                                                   static_cast<short>(status & 0xFF), static_cast<short>(effect & 0xFF));
    });
  }
};

class QB1982FeatureImplementation
    : public QBListeningFeatureImplementationFrame<QB1982FeatureImplementation, vurov::IFeature1982Backlight,
                                                   QB1982EventsListener, QB1982EventsProtocol,
                                                   QBCachedFeatureImplementation>,
      public QB1982EventsProtocol {
 public:
  static constexpr int kFeatureID = 0x1982;
  static constexpr const char* kClassName = "QB1982FeatureImplementation";
  static constexpr const char* kDaemonKeyBacklight = "enableBacklight";
  static constexpr const char* kDaemonKeyBacklightOsd = "enableBacklightOsd";
  static constexpr const char* kDaemonKeyAllowedBatterySavingMode = "allowedBatterySavingMode";
  // The effect sent with every configuration write.
  static constexpr vurov::Byte kKeepEffect = 255;
  // Device notification type: the device changed settings by itself.
  static constexpr int kDeviceChangedSettingsNotification = 7;

  using QBListeningFeatureImplementationFrame::QBListeningFeatureImplementationFrame;

  static const std::vector<std::uint32_t>& notificationSupportedModels();

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override { unsubscribeListener(); }
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override;
  void onBacklightInfoEventLevelStatusEffect(short levels, short level, short status, short effect) override;

  bool backlightNoticeEnabled() const { return backlightOsd_; }

 private:
  bool backlightOsd_ = false;
};
