#pragma once
// Unified battery (feature 0x1004) for one device object: reads the battery when the
// device connects (a report heard while the read waits for the capabilities is newer and
// stands) and hears its battery reports; keeps the last values for the settings
// server, hands every report to the battery listeners, feeds the low-battery notice
// machine (critical is low, low/good/full are good, unless charging) and sends a
// "battery_status_change" analytics event for every report.

#include <cstdint>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature1004UnifiedBattery.h"
#include "Mac/Daemon/features/QBBatteryFeatureImplementation.h"

class QB1004EventsProtocol {
 public:
  virtual ~QB1004EventsProtocol() = default;
  virtual void onBatteryStatusBatteryLevelChargingStatusExternalPowerStatus(unsigned stateOfCharge, int level,
                                                                           int chargingStatus, int externalPower) = 0;
};

class QB1004EventsListener
    : public QBEventsListener<vurov::IIFeature1004UnifiedBattery::BatteryStatus, QB1004EventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void onBatteryStatus(unsigned stateOfCharge, vurov::IIFeature1004UnifiedBattery::BatteryLevel level,
                       vurov::IIFeature1004UnifiedBattery::ChargingStatus charging,
                       vurov::IIFeature1004UnifiedBattery::ExternalPowerStatus power) override {
    forward([&](QB1004EventsProtocol& target) {
      target.onBatteryStatusBatteryLevelChargingStatusExternalPowerStatus(
          stateOfCharge, static_cast<int>(level), static_cast<int>(charging), static_cast<int>(power));
    });
  }
};

class QB1004FeatureImplementation
    : public QBBatteryFeatureImplementation<QB1004FeatureImplementation, vurov::IFeature1004UnifiedBattery,
                                            QB1004EventsListener, QB1004EventsProtocol>,
      public QB1004EventsProtocol {
 public:
  static constexpr int kFeatureID = 0x1004;
  static constexpr const char* kClassName = "QB1004FeatureImplementation";
  // The battery level a status read starts from: no machine event, "Unknown" in analytics.
  static constexpr int kUnsetBatteryLevel = 4;
  static const std::vector<std::uint32_t>& familyModels();

  using QBBatteryFeatureImplementation::QBBatteryFeatureImplementation;

  void onConnected(bool settingsRetained) override;
  void onBatteryStatusBatteryLevelChargingStatusExternalPowerStatus(unsigned stateOfCharge, int level,
                                                                   int chargingStatus, int externalPower) override;

  int getLastReadBatteryState() const { return lastBatteryState_; }
  void addFeature1004EventsListener(std::shared_ptr<QB1004EventsProtocol> listener) { addListener(std::move(listener)); }
  void removeFeature1004EventsListener(const std::shared_ptr<QB1004EventsProtocol>& listener) {
    removeListener(listener);
  }

  void sendBatteryChangeAnalyticsBatteryLevelChargingStatusExternalPowerStatus(unsigned stateOfCharge, int level,
                                                                               int chargingStatus, int externalPower);
  // The analytics event's dictionary.
  static plist::Dictionary batteryChangeAnalytics(unsigned stateOfCharge, int level, int chargingStatus,
                                                  int externalPower);

 private:
  // A status, read or reported: the last values, the listeners, the machine and analytics.
  void applyBatteryStatus(unsigned stateOfCharge, int level, int chargingStatus, int externalPower);

  int lastBatteryState_ = 0;
};
