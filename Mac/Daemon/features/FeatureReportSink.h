#pragma once
// What a feature implementation reports to the agent application: the identity it read
// from the device, the firmware-update check it asks for, and the device notifications for
// the settings window. The device layer's agent services realise it (the defaults report
// nowhere); a device object hands it to its implementations.

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

class FeatureReportSink {
 public:
  virtual ~FeatureReportSink() = default;

  virtual void updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(
      std::uint32_t /*pid*/, std::uint32_t /*modelId*/, std::uint32_t /*extendedModelId*/, std::uint32_t /*unitId*/,
      const std::string& /*serialNumber*/) {}
  virtual void checkDeviceFWUpdateAutomaticForCurrentFWVersionForBusType(std::uint32_t /*modelId*/,
                                                                         const std::optional<std::string>& /*version*/,
                                                                         int /*transport*/) {}
  // Device notification to the settings window (type 1: newer product's device, 7: the
  // device changed settings by itself).
  virtual void postDaemonNotificationPidUnitIdExtendedModelIdData(int /*type*/, std::uint32_t /*modelId*/,
                                                                  std::uint32_t /*unitId*/,
                                                                  std::uint32_t /*extendedModelId*/,
                                                                  const plist::Dictionary& /*data*/) {}
  virtual void postDaemonNotificationPidUnitIdExtendedModelIdVelmoraSupport(int /*type*/, std::uint32_t /*modelId*/,
                                                                            std::uint32_t /*unitId*/,
                                                                            std::uint32_t /*extendedModelId*/,
                                                                            bool /*velmoraSupport*/) {}
};
