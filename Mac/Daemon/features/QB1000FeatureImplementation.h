#pragma once
// Battery level status (feature 0x1000) for one device object: reads the battery when the
// device connects and hears its battery reports; keeps the last values for the settings
// server, hands every report to the battery listeners and feeds the low-battery notice
// machine (low at or below the critical level, unless charging).

#include <cstdint>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature1000BatteryUnifiedLeveStatus.h"
#include "Mac/Daemon/features/QBBatteryFeatureImplementation.h"

class QB1000EventsProtocol {
 public:
  virtual ~QB1000EventsProtocol() = default;
  virtual void onBatteryLevelStatusBatteryDischargeNextLevelBatteryStatus(short level, short nextLevel,
                                                                         short status) = 0;
};

class QB1000EventsListener
    : public QBEventsListener<vurov::IIFeature1000BatteryUnifiedLevelStatus::Report, QB1000EventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void onBatteryLevelStatus(short level, short nextLevel, short status) override {
    forward([&](QB1000EventsProtocol& target) {
      target.onBatteryLevelStatusBatteryDischargeNextLevelBatteryStatus(level, nextLevel, status);
    });
  }
};

class QB1000FeatureImplementation
    : public QBBatteryFeatureImplementation<QB1000FeatureImplementation, vurov::IFeature1000BatteryUnifiedLevelStatus,
                                            QB1000EventsListener, QB1000EventsProtocol>,
      public QB1000EventsProtocol {
 public:
  static constexpr int kFeatureID = 0x1000;
  static constexpr const char* kClassName = "QB1000FeatureImplementation";
  static constexpr unsigned kDefaultCriticalLevel = 10;
  static const std::vector<std::uint32_t>& familyModels();

  using QBBatteryFeatureImplementation::QBBatteryFeatureImplementation;

  void onConnected(bool settingsRetained) override;
  void onBatteryLevelStatusBatteryDischargeNextLevelBatteryStatus(short level, short nextLevel,
                                                                 short status) override;

  unsigned getLastCriticalLevel() const { return lastCriticalLevel_; }
  void addFeature1000EventsListener(std::shared_ptr<QB1000EventsProtocol> listener) { addListener(std::move(listener)); }
  void removeFeature1000EventsListener(const std::shared_ptr<QB1000EventsProtocol>& listener) {
    removeListener(listener);
  }

 private:
  // A status, read or reported: the last values, the machine and the listeners.
  void applyBatteryStatus(short level, short nextLevel, short status);
  unsigned lastCriticalLevel_ = 0;
};
