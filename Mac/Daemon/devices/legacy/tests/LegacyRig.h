#pragma once
// What the legacy path's tests share: a fake HID registry, fake drivers served under the
// devices' hid ids, a manual loop on a fake clock, recorded notifications, notices and
// injections, and a device-information store in a temporary file.

#include <filesystem>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/DeviceInfo/QBDeviceInfoManager.h"
#include "Mac/Daemon/app/YMTheatre.h"
#include "Mac/Daemon/devices/legacy/LegacyContext.h"
#include "Mac/Daemon/devices/legacy/LegacyFeatureTask.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"
#include "Mac/Daemon/devices/legacy/LegacyHIDTasks.h"
#include "Mac/Daemon/devices/legacy/YMHIDNub.h"
#include "Mac/Daemon/devices/legacy/YMHIDObserver.h"
#include "Mac/Driver/FakeDriver.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Mac/Common/tests/TempDir.h"

namespace legacytest {

// The device notifications' names, as other processes observe them.
inline constexpr const char* kAdded = "com.corvane.manager.daemon.hid_device_added";
inline constexpr const char* kChanged = "com.corvane.manager.daemon.hid_device_changed";
inline constexpr const char* kRemoved = "com.corvane.manager.daemon.hid_device_removed";

struct Posted {
  std::string name, object;
  bool operator==(const Posted&) const = default;
};

class RecordingCenter final : public ipc::NotificationCenter {
 public:
  void post(const std::string& name, const std::string& object, const plist::Dictionary&) override {
    posted.push_back({name, object});
  }
  ipc::ObserverId addObserver(const std::string&, runloop::RunLoop&, Handler) override { return 1; }
  void removeObserver(ipc::ObserverId) override {}
  std::vector<Posted> posted;
};

class RecordingInjections final : public LegacyInjections {
 public:
  void smartZoom() override { done.push_back("smartZoom"); }
  void missionControl() override { done.push_back("missionControl"); }
  void appExpose() override { done.push_back("appExpose"); }
  void launchpad() override { done.push_back("launchpad"); }
  void dashboard() override { done.push_back("dashboard"); }
  void dictionaryLookup() override { done.push_back("dictionaryLookup"); }
  void moveToLeftSpace() override { done.push_back("moveToLeftSpace"); }
  void moveToRightSpace() override { done.push_back("moveToRightSpace"); }
  void runTask(int32_t id) override { done.push_back("task " + std::to_string(id)); }
  void dictation() override { done.push_back("dictation"); }
  void postKeyCode(uint16_t code, bool down) override {
    done.push_back("key " + std::to_string(code) + (down ? " down" : " up"));
  }
  std::vector<std::string> done;
};

inline std::string addressOf(uint32_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "C4-0A-00-00-%02X-%02X", (n >> 8) & 0xFF, n & 0xFF);
  return text;
}

// A made-up Bluetooth device of the build's vendor.
inline driverclient::HidEntry legacyEntry(uint32_t productId, uint32_t n = 1, const char* transport = "Bluetooth") {
  driverclient::HidEntry e;
  char id[64];
  std::snprintf(id, sizeof id, "0005:%04X:%04X.%04X", CORV_VENDOR_ID, productId, n);
  e.hidId = id;
  e.path = "/sys/devices/virtual/test/" + e.hidId;
  e.vendorId = CORV_VENDOR_ID;
  e.productId = productId;
  e.locationId = 0x10000 + n;
  e.transport = transport;
  e.deviceName = "Test Legacy " + std::to_string(n);
  e.deviceAddress = addressOf(n);
  e.usagePairs = {{1, 2}};
  e.maxInputReportSize = 8;
  return e;
}

inline plist::Dictionary description(uint32_t productId) {
  plist::Dictionary d;
  d.set("Product ID", plist::Value(static_cast<int64_t>(productId)));
  d.set("Device Identifier", plist::Value(std::string("com.corvane.test.") + std::to_string(productId)));
  d.set("Device Family", plist::Value(std::string("Test")));
  return d;
}

struct Request {
  uint16_t feature;
  uint8_t function;
  std::vector<uint8_t> payload;
  bool operator==(const Request&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Request& r) {
  out << std::hex << r.feature << "/" << int(r.function) << " [";
  for (uint8_t b : r.payload) out << int(b) << " ";
  return out << "]";
}

struct LegacyRig {
  runloop::ManualRunLoop loop;
  driverclient::FakeHidRegistry hidRegistry;
  driverclient::FakeEventServiceDirectory services;
  RecordingCenter center;
  RecordingInjections injections;
  ::corv::testing::TempDir infoFolder;
  std::filesystem::path infoFile = infoFolder / "devinfo.plist";
  std::unique_ptr<QBDeviceInfoManager> info = std::make_unique<QBDeviceInfoManager>(infoFile);
  LegacyContext context{*info, loop};
  plist::Array descriptions;
  std::vector<std::pair<uint32_t, bool>> driverNotices;
  int observerUpdates = 0;
  std::vector<agent::YMEvent> notices;
  bool noticesHandled = true;
  std::optional<uint32_t> idleSeconds = 0;
  QBHIDGlobalCapsLockStates capsLock{context};
  QBHIDGlobalBatteryStates battery{context};
  YMHardwareRegistry registry{context, hidRegistry, services};
  YMHIDObserver observer{registry};

  LegacyRig() {
    context.notifications = &center;
    context.injections = &injections;
    context.capsLockStates = &capsLock;
    context.batteryStates = &battery;
    context.updateByHidObserver = [this] { ++observerUpdates; };
    context.maybeShowRestartRequiredNotification = [this](uint32_t pid, bool missing) {
      driverNotices.emplace_back(pid, missing);
    };
    context.loadHIDDescriptions = [this] { return descriptions; };
    context.postEvent = [this](agent::YMEvent& e) {
      e.handled = noticesHandled;
      notices.push_back(e);
    };
    context.legacyDevices = [this] { return registry.hidDevices(); };
    context.userIdleSeconds = [this] { return idleSeconds; };
    const auto start = loop.now();
    context.wallClock = [this, start] {
      return 1.8e9 + std::chrono::duration<double>(loop.now() - start).count();
    };
  }
  ~LegacyRig() {
    observer.stop();
    registry.removeHIDNubs();
    std::filesystem::remove(infoFile);
  }

  void describe(uint32_t productId) { descriptions.push_back(plist::Value(description(productId))); }

  // A fake driver serving the entry under the driver the product needs.
  std::shared_ptr<driverclient::FakeDriver> serve(const driverclient::HidEntry& entry,
                                                  std::shared_ptr<const sim::VextorDevice> device = nullptr,
                                                  const char* driverName = nullptr) {
    driverclient::FakeDriver::Script script;
    const char* required = YMHIDNub::requiredDriver(entry.productId);
    script.driverName = driverName ? driverName : required ? required : "CorvaneQBEventService";
    auto driver = std::make_shared<driverclient::FakeDriver>(loop, std::move(device), script);
    services.serve(entry.hidId, driver);
    return driver;
  }

  // A simulated device behind a fake driver, its device object discovered and supported.
  std::shared_ptr<sim::VextorDevice> sim = std::make_shared<sim::VextorDevice>();
  std::shared_ptr<driverclient::FakeDriver> driver;
  YMLegacyHIDDevice* device = nullptr;
  int configurations = 0;
  std::vector<std::pair<uint32_t, plist::Dictionary>> settingsUpdates;

  YMLegacyHIDDevice& connect(uint32_t productId) {
    context.completeDeviceConfiguration = [this](YMLegacyHIDDevice&) { ++configurations; };
    context.updateDeviceSettings = [this](uint32_t pid, const plist::Dictionary& d) { settingsUpdates.emplace_back(pid, d); };
    describe(productId);
    const auto entry = legacyEntry(productId);
    driver = serve(entry, sim);
    hidRegistry.add(entry);
    observer.start();
    loop.runUntilIdle();
    device = registry.hidDevices().at(0);
    device->enableVextor200Support(true);
    loop.runUntilIdle();
    return *device;
  }

  LegacyFeatureTask& add(uint16_t feature) {
    driver->clearCalls();
    EXPECT_TRUE(device->vxr200AddFeatureChecked(feature));
    loop.runUntilIdle();
    return *device->featureTask(feature);
  }

  // The feature requests that reached the driver, in order.
  std::vector<Request> requests() const {
    std::vector<Request> out;
    for (const auto& call : driver->callsOf(driverclient::kSelectorSendFeature)) {
      const auto r = driverclient::decodeFeatureReport(call.structure);
      out.push_back({r->featureId, r->function, r->payload});
    }
    return out;
  }

  void answer(const driverclient::FeatureReport& report) {
    driver->deliver(driverclient::makeRecord(driverclient::kRecordVextorReport, 0, driverclient::encodeFeatureReport(report)));
    loop.runUntilIdle();
  }

  std::vector<std::string> postedNames() const {
    std::vector<std::string> names;
    for (const auto& p : center.posted) names.push_back(p.name);
    return names;
  }
};

}  // namespace legacytest
