// What a device object is handed reaches it: the settings store it reads and writes and the
// plug-in host of its feature services are the ones of its wiring; an object made without
// them falls back on the process's store and host.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/tests/SettingsStoreRig.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/QBPluginHost.h"

namespace agent_testing {
namespace {

constexpr std::uint32_t kUnit = 0x2C;
const std::string kSketcher = "/opt/sketcher/bin/sketcher";

// A plug-in host that records the native plug-ins it is asked to register.
class RecordingPluginHost : public QBPluginHost {
 public:
  void registerNativePluginIfNeeded(const std::string& applicationPath) override {
    registered.push_back(applicationPath);
  }
  std::vector<std::string> registered;
};

// Feature services whose plug-in host is `host`.
class ServicesWithHost : public QBFeatureServices {
 public:
  explicit ServicesWithHost(QBPluginHost& host) : host_(host) {}
  QBPluginHost& pluginHost() override { return host_; }

 private:
  QBPluginHost& host_;
};

plist::Dictionary sketcherProfile() {
  return plist::Dictionary{
      {"profiles", plist::Dictionary{{"profileData", plist::Dictionary{{kSketcher, plist::Dictionary{{"name", "Sketcher"}}}}}}}};
}

class DeviceObjectWiringTest : public SettingsStoreRig {
 protected:
  void SetUp() override {
    SettingsStoreRig::SetUp();
    QBSettingsManager::Configuration config;
    config.settingsFolder = folder / "handed-settings";
    config.root = folder / "root";
    config.bundleVersion = "1.0";
    config.hostName = [] { return std::string("testhost"); };
    config.deviceFactory = std::make_shared<QBDeviceFactory>();
    handedStore = std::make_unique<QBSettingsManager>(std::move(config));
    QBPluginHost::install(processHost);
  }
  void TearDown() override {
    QBPluginHost::install(nullptr);
    handedStore.reset();
    SettingsStoreRig::TearDown();
  }

  std::unique_ptr<QBSettingsManager> handedStore;
  std::shared_ptr<RecordingPluginHost> processHost = std::make_shared<RecordingPluginHost>();
  RecordingPluginHost handedHost;
};

TEST_F(DeviceObjectWiringTest, TheObjectUsesTheStoreAndPluginHostItWasHanded) {
  // A model of its own per case, so that neither store holds another case's settings.
  const struct {
    const char* what;
    bool handed;
    std::uint32_t model;
  } cases[] = {
      {"handed a store and services: the wiring's", true, 0x24082},
      {"handed neither: the process's", false, 0x24054},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    processHost->registered.clear();
    handedHost.registered.clear();
    QBSettingsManager& expectedStore = c.handed ? *handedStore : QBSettingsManager::instance();
    QBSettingsManager& otherStore = c.handed ? QBSettingsManager::instance() : *handedStore;
    expectedStore.accessSettingsByDevicePidUnitId(c.model, kUnit);
    expectedStore.updateSettingsByDevicePidUnitIdPreferences(c.model, kUnit, sketcherProfile());

    DeviceObjectWiring wiring;
    if (c.handed) {
      wiring.settings = handedStore.get();
      wiring.featureServices = std::make_shared<ServicesWithHost>(handedHost);
    }
    auto device = QBDravikDevice::initWithPidUnitId(c.model, kUnit, wiring);

    EXPECT_EQ(&device->settingsStore(), &expectedStore);
    // The profile stored in the expected store is the one the object finds, and the
    // registration goes to the expected host only.
    device->registerNativePlugin(kSketcher);
    const auto& expectedHost = c.handed ? handedHost.registered : processHost->registered;
    const auto& otherHost = c.handed ? processHost->registered : handedHost.registered;
    EXPECT_EQ(expectedHost, std::vector<std::string>{kSketcher});
    EXPECT_TRUE(otherHost.empty());

    // What the object writes lands in the expected store and not in the other.
    device->updateDeviceSettings(plist::Dictionary{{"wiringProbe", 7}});
    const auto written = expectedStore.accessSettingsByDevicePidUnitId(c.model, kUnit);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->getInteger("wiringProbe"), 7);
    const auto untouched = otherStore.accessSettingsByDevicePidUnitId(c.model, kUnit);
    EXPECT_FALSE(untouched && untouched->contains("wiringProbe"));
  }
}

}  // namespace
}  // namespace agent_testing
