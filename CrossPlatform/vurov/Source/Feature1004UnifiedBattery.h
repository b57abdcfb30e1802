#pragma once
// Unified battery (0x1004): the battery's supported levels and capabilities, its state of
// charge, level, charging and external-power status, a request to show the status on the
// device, and the device's battery notifications.
//
//   function 0  GetCapabilities   -> supported levels, capabilities
//   function 1  GetStatus         -> state of charge, level bits, charging, external power
//   function 2  ShowBatteryStatus ->
//   notification 0: state of charge, level bits, charging, external power
//
// Level bits: 0 critical, 1 low, 2 good, 3 full; the lowest set bit wins. The query keeps
// the caller's level when no bit is set and the whole charging and power bytes; the
// notification reads no bit as full and keeps their low three bits.

#include <cstdint>
#include <ostream>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature1004UnifiedBattery {
 public:
  using SupportedLevels = uint8_t;
  using Capabilities = uint8_t;
  enum BatteryLevel : uint32_t { Critical = 0, Low = 1, Good = 2, Full = 3 };
  using ChargingStatus = uint32_t;
  using ExternalPowerStatus = uint32_t;

  class BatteryStatus {
   public:
    virtual ~BatteryStatus() = default;
    virtual void onBatteryStatus(unsigned int /*stateOfCharge*/, BatteryLevel /*level*/,
                                 ChargingStatus /*charging*/, ExternalPowerStatus /*power*/) {}
  };

  virtual ~IIFeature1004UnifiedBattery() = default;
  virtual bool GetCapabilities(SupportedLevels* levels, Capabilities* capabilities) = 0;
  virtual bool GetStatus(unsigned int* stateOfCharge, BatteryLevel* level, ChargingStatus* charging,
                         ExternalPowerStatus* power) = 0;
  virtual bool ShowBatteryStatus() = 0;
};

// "Critical", "Low", "Good", "Full", or "Unknown".
std::ostream& operator<<(std::ostream& out, const IIFeature1004UnifiedBattery::BatteryLevel& level);

class IFeature1004UnifiedBattery : public IIFeature1004UnifiedBattery,
                                   public Producer<IIFeature1004UnifiedBattery::BatteryStatus> {};

class Feature1004UnifiedBattery : public Feature,
                                  public FeatureCreator<Feature1004UnifiedBattery>,
                                  public IFeature1004UnifiedBattery {
 public:
  static constexpr int kGetCapabilities = 0;
  static constexpr int kGetStatus = 1;
  static constexpr int kShowBatteryStatus = 2;

  using Feature::Feature;

  bool GetCapabilities(SupportedLevels* levels, Capabilities* capabilities) override;
  bool GetStatus(unsigned int* stateOfCharge, BatteryLevel* level, ChargingStatus* charging,
                 ExternalPowerStatus* power) override;
  bool ShowBatteryStatus() override;

  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(1004)

}  // namespace vurov
