#pragma once
// Pointer travel (feature 0x2250) for one mouse: while the user has analytics on, the
// device counts how far the pointer travelled; the counters are read every 180 seconds and
// summed into a period record together with the period's conditions (the resolution, the
// desktop's pointer acceleration, the screen layout). A period ends, and goes to analytics,
// when its conditions or the screens change, when analytics are turned off, or when it
// lasted longer than the reporting delay. The record lives in the analytics cache, so a
// period goes on across restarts and reconnections.

#include <cstdint>
#include <memory>
#include <optional>

#include "CrossPlatform/vurov/Source/Feature2201AdjustableDPI.h"
#include "CrossPlatform/vurov/Source/Feature2250ActivityTracking.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Platform/runloop/RunLoop.h"

class QB2250FeatureImplementation
    : public QBFeatureImplementationFrame<QB2250FeatureImplementation, vurov::IFeature2250ActivityTracking> {
 public:
  static constexpr int kFeatureID = 0x2250;
  static constexpr const char* kClassName = "QB2250FeatureImplementation";
  static constexpr auto kCollectionInterval = std::chrono::seconds(180);
  static constexpr int kCollectionSeconds = 180;
  static constexpr const char* kReportingDelayKey = "com.corvane.tarsel.mouseButtonClickDelay";
  static constexpr const char* kDaemonGlobalKeyBatteryDrainDisabled = "batteryDrainDisabled";

  explicit QB2250FeatureImplementation(FeatureDeviceServices& device);
  ~QB2250FeatureImplementation() override;

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  void postSetupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                     int context) override;

  bool startGathering();
  void stopGathering();
  bool gathering() const { return gathering_; }
  bool timerRunning() const { return timer_ && timer_->active(); }
  // One collection step (the timer's).
  void timeout();
  void sendEventWithDictionary(plist::Dictionary period);
  void screenDidChange();
  void resetMouseMovementDictionary();
  void analyticsWillChange(bool enabled);
  void analyticsDidChange(bool enabled);

  // The reporting delay in seconds, as the agent's `userDefaults` set it.
  static double timeDelay(const defaults::UserDefaults& userDefaults);
  bool batteryDrainDisabled() const;
  // The current resolution of sensor 0; 0 without a readable 0x2201 feature.
  int currentDPI();
  std::optional<plist::Dictionary> mouseMovementDictionary() const;
  void saveMouseMovementWithDictionary(const plist::Dictionary& period) const;

 private:
  plist::Dictionary freshPeriod();
  void destroyTimer();

  std::shared_ptr<vurov::IFeature2201AdjustableDPI> feature2201_;
  bool gathering_ = false;
  runloop::SourceRef timer_;
  QBFeatureServices::Observer screenObserver_;
  QBFeatureServices::Observer analyticsObserver_;
  std::uint32_t deviceId_ = 0;
  std::uint32_t productId_ = 0;
  std::uint32_t unitId_ = 0;
};
