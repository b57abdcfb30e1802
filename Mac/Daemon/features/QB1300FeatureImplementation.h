#pragma once
// LED control (feature 0x1300) for one device object: lights the device's first LED for
// other parts of the agent (as an indicator), optionally with an automatic switch-off,
// and always darkens it when the computer is about to sleep. No settings.

#include "CrossPlatform/vurov/Source/Feature1300LEDControl.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Platform/runloop/RunLoop.h"

class QB1300FeatureImplementation
    : public QBFeatureImplementationFrame<QB1300FeatureImplementation, vurov::IFeature1300LEDControl> {
 public:
  static constexpr int kFeatureID = 0x1300;
  static constexpr const char* kClassName = "QB1300FeatureImplementation";
  static constexpr int kLedIndex = 0;
  static constexpr double kDefaultTimeoutSeconds = 60.0;

  explicit QB1300FeatureImplementation(FeatureDeviceServices& device);
  ~QB1300FeatureImplementation() override;

  void onConnected(bool settingsRetained) override;
  void onDeviceRemoved() override;

  bool hasControl();
  void takeControl();
  void enableLED();
  void enableLEDWithDefaultTimeout() { enableLEDWithTimeout(kDefaultTimeoutSeconds); }
  // Lights the LED and darkens it after `seconds`; 0 or less: lit for good.
  void enableLEDWithTimeout(double seconds);
  void disableLED();
  void destroyTimer();
  bool hasPendingSwitchOff() const { return timer_ && timer_->active(); }

 private:
  void setLED(vurov::LEDState state);

  runloop::SourceRef timer_;
  QBFeatureServices::Observer willSleep_;
};
