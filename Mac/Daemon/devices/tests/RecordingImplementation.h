#pragma once
// A feature implementation, registered in a test's table under a spare id, that accepts every device and
// journals what its device object tells it: creation, connection, setup rounds (with the
// settings value the test looks at), disconnection and removal.

#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"

namespace agent_testing {

class RecordingImplementation : public QBFeatureImplementationProtocol {
 public:
  static constexpr int kFeatureID = 0x7E01;
  // The settings key whose value each setup line carries.
  static constexpr const char* kWatchedKey = "watchedSetting";

  static std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
  }
  static std::vector<std::string> linesStartingWith(const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& line : journal())
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
  }
  // Registers the class in the test's `table` (and starts a new journal).
  static void registerClass(QBFeatureImplementationFactory& table) {
    journal().clear();
    table.registerFeatureImplementationClassForFeature(
        QBFeatureImplementationClass::of<RecordingImplementation>("RecordingImplementation"), kFeatureID);
  }

  explicit RecordingImplementation(QBDravikDevice& device) : device_(device) { add("created"); }
  static bool isFeatureSupportedForDravikDevice(QBDravikDevice&) { return true; }

  int featureID() const override { return kFeatureID; }
  const char* className() const override { return "RecordingImplementation"; }
  void onDeviceRemoved() override { add("removed"); }
  void setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary& settings, int context) override {
    const plist::Value* watched = settings.get(kWatchedKey);
    add("setup " + std::to_string(context) + " " +
        (watched && watched->asInt64() ? std::to_string(*watched->asInt64()) : std::string("-")));
  }
  void postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override {
    add("postSetup");
  }
  void onConnected(bool retained) override { add(retained ? "onConnected retained" : "onConnected"); }
  void onDisconnected() override { add("onDisconnected"); }
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override {
    return plist::Dictionary{{kWatchedKey, 1}};
  }

 private:
  void add(const std::string& line) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "0x%04x ", device_.productId());
    journal().push_back(prefix + line);
  }
  QBDravikDevice& device_;
};

}  // namespace agent_testing
