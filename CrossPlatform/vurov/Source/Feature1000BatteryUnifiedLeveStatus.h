#pragma once
// Battery level status (0x1000): the battery's discharge level, the next level and its
// status, asked for or sent by the device whenever they change, and the battery's
// capability. Every value passes through unchanged (a byte 0xFF is 255).
//
//   function 0  GetBatteryLevelStatus -> level, next level, status
//   function 1  GetBatteryCapability  -> number of levels, flags, nominal life (2),
//                                        critical level                          (cached)
//   notification (any function): level, next level, status

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature1000BatteryUnifiedLevelStatus {
 public:
  class Report {
   public:
    virtual ~Report() = default;
    virtual void onBatteryLevelStatus(short /*BatteryDischargeLevel*/, short /*BatteryDischargeNextLevel*/,
                                      short /*BatteryStatus*/) {}
  };

  virtual ~IIFeature1000BatteryUnifiedLevelStatus() = default;
  virtual bool GetBatteryLevelStatus(short* BatteryDischargeLevel, short* BatteryDischargeNextLevel,
                                     short* BatteryStatus) = 0;
  virtual bool GetBatteryCapability(short* NumberOfLevels, short* Flags, unsigned int* NominalBatteryLife,
                                    unsigned int* BatteryCriticalLevel) = 0;
};

class IFeature1000BatteryUnifiedLevelStatus : public IIFeature1000BatteryUnifiedLevelStatus,
                                              public Producer<IIFeature1000BatteryUnifiedLevelStatus::Report> {};

class Feature1000BatteryUnifiedLeveStatus : public Feature,
                                            public FeatureCreator<Feature1000BatteryUnifiedLeveStatus>,
                                            public IFeature1000BatteryUnifiedLevelStatus {
 public:
  static constexpr int kGetBatteryLevelStatus = 0;
  static constexpr int kGetBatteryCapability = 1;

  using Feature::Feature;

  bool GetBatteryLevelStatus(short* BatteryDischargeLevel, short* BatteryDischargeNextLevel,
                             short* BatteryStatus) override;
  bool GetBatteryCapability(short* NumberOfLevels, short* Flags, unsigned int* NominalBatteryLife,
                            unsigned int* BatteryCriticalLevel) override;

  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(1000)

}  // namespace vurov
