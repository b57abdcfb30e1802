#pragma once
// Keyboard backlight (feature 0x1981) for one device object: writes nothing to the
// keyboard; each backlight change the keyboard reports shows the on-screen backlight
// notice with the new level, unless the device's settings turned the notice off.

#include "CrossPlatform/vurov/Source/Feature1981KeyboardBacklight.h"
#include "Mac/Daemon/features/QBEventsListener.h"

class QB1981EventsProtocol {
 public:
  virtual ~QB1981EventsProtocol() = default;
  virtual void onBacklightChangeEventModeStatus(int level, int mode, int status) = 0;
};

class QB1981EventsListener
    : public QBEventsListener<vurov::IIFeature1981KeyboardBacklight::Report, QB1981EventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void onBacklightChangeEvent(short level, short mode, short status) override {
    forward([&](QB1981EventsProtocol& target) { target.onBacklightChangeEventModeStatus(level, mode, status); });
  }
};

class QB1981FeatureImplementation
    : public QBListeningFeatureImplementationFrame<QB1981FeatureImplementation, vurov::IFeature1981KeyboardBacklight,
                                                   QB1981EventsListener, QB1981EventsProtocol>,
      public QB1981EventsProtocol {
 public:
  static constexpr int kFeatureID = 0x1981;
  static constexpr const char* kClassName = "QB1981FeatureImplementation";
  static constexpr const char* kDaemonKeyBacklightOsd = "enableBacklightOsd";

  explicit QB1981FeatureImplementation(FeatureDeviceServices& device);

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override { unsubscribeListener(); }
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override;
  void onBacklightChangeEventModeStatus(int level, int mode, int status) override;

  bool backlightNoticeEnabled() const { return backlightOsd_; }

 private:
  bool backlightOsd_ = false;
};
