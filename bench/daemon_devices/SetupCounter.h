#pragma once
// Counts the setup rounds of every device object of a simulated agent: a feature
// implementation every object makes, whose step after each setup round counts.

#include <atomic>
#include <optional>

#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"
#include "SimulatedAgent.h"

namespace bench_devices {

// The setup rounds ended so far, in every agent of the program.
inline std::atomic<int> gSetups{0};

class SetupCounter : public QBFeatureImplementationProtocol {
 public:
  static constexpr int kFeatureID = 0x7E02;
  explicit SetupCounter(QBDravikDevice&) {}
  static bool isFeatureSupportedForDravikDevice(QBDravikDevice&) { return true; }
  int featureID() const override { return kFeatureID; }
  const char* className() const override { return "SetupCounter"; }
  void onDeviceRemoved() override {}
  void setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override {}
  void postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override { ++gSetups; }
  void onConnected(bool) override {}
  void onDisconnected() override {}
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override { return std::nullopt; }
};

// The counter's class in the agent's table of classes.
inline void countSetups(SimulatedAgent& agent) {
  agent.featureClasses.registerFeatureImplementationClassForFeature(
      QBFeatureImplementationClass::of<SetupCounter>("SetupCounter"), SetupCounter::kFeatureID);
}

}  // namespace bench_devices
