#include "Mac/Daemon/devices/legacy/AgentLegacyHidPath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/devices/legacy/LegacyHIDDescriptions.h"
#include "Mac/Daemon/devices/legacy/LegacyModels.h"
#include "Mac/Daemon/devices/legacy/YMHIDNub.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"
#include "Mac/Daemon/devices/legacy/tests/LegacyRig.h"
#include "Mac/Driver/FakeDriver.h"
#include "Platform/ipc/tests/BusTestSupport.h"
#include "Platform/runloop/ManualRunLoop.h"

using namespace legacytest;
using namespace std::chrono_literals;

namespace {

// The agent's legacy path over a fake HID registry and fake drivers, on a manual loop.
struct PathRig {
  runloop::ManualRunLoop loop;
  driverclient::FakeHidRegistry* hidRegistry = nullptr;
  driverclient::FakeEventServiceDirectory* services = nullptr;
  RecordingCenter recorded;
  std::map<uint32_t, plist::Dictionary> deviceSettings;
  plist::Dictionary globalSettings;
  std::vector<std::pair<uint32_t, bool>> driverNotices;
  int apiUpdates = 0;
  corv::testing::TempDir infoFolder;
  QBDeviceInfoManager deviceInfo{infoFolder / "devinfo.plist"};
  std::unique_ptr<AgentLegacyHidPath> path;

  explicit PathRig(ipc::NotificationCenter* center = nullptr, AgentLegacyHidPath::Backends backends = {}) {
    if (!backends.hidRegistry) {
      auto fakeRegistry = std::make_unique<driverclient::FakeHidRegistry>();
      hidRegistry = fakeRegistry.get();
      backends.hidRegistry = std::move(fakeRegistry);
    }
    if (!backends.eventServices) {
      auto fakeServices = std::make_unique<driverclient::FakeEventServiceDirectory>();
      services = fakeServices.get();
      backends.eventServices = std::move(fakeServices);
    }
    LegacyContext context{deviceInfo, loop};
    context.notifications = center ? center : &recorded;
    context.loadHIDDescriptions = [] { return builtInHIDDescriptions(); };
    context.updateByHidObserver = [this] { ++apiUpdates; };
    context.maybeShowRestartRequiredNotification = [this](uint32_t pid, bool missing) {
      driverNotices.emplace_back(pid, missing);
    };
    context.deviceSettings = [this](uint32_t pid) -> std::optional<plist::Dictionary> {
      const auto found = deviceSettings.find(pid);
      if (found == deviceSettings.end()) return std::nullopt;
      return found->second;
    };
    context.globalSettings = [this] { return globalSettings; };
    path = std::make_unique<AgentLegacyHidPath>(std::move(context), std::move(backends));
  }

  std::shared_ptr<driverclient::FakeDriver> serve(const driverclient::HidEntry& entry) {
    driverclient::FakeDriver::Script script;
    const char* required = YMHIDNub::requiredDriver(entry.productId);
    script.driverName = required ? required : "CorvaneQBEventService";
    auto driver = std::make_shared<driverclient::FakeDriver>(loop, std::make_shared<sim::VextorDevice>(), script);
    services->serve(entry.hidId, driver);
    return driver;
  }
};

std::vector<uint64_t> queriedFeatures(const driverclient::FakeDriver& driver) {
  std::vector<uint64_t> ids;
  for (const auto& call : driver.callsOf(driverclient::kSelectorQueryFeature)) ids.push_back(call.scalars.at(0));
  return ids;
}

TEST(AgentLegacyHidPath, ArrivalsStartTheDiscoveryAndItsEndConfiguresTheDeviceWithItsSettings) {
  PathRig rig;
  rig.deviceSettings[0xB010] = plist::Dictionary{{"trackingSpeed", int64_t(33)}, {"secondaryClickValue", int64_t(4)}};
  const auto entry = legacyEntry(0xB010);
  auto driver = rig.serve(entry);
  rig.hidRegistry->add(entry);
  rig.path->startObserver();
  EXPECT_TRUE(rig.path->observerRunning());
  rig.loop.runUntilIdle();

  ASSERT_TRUE(rig.path->hasDevices());
  YMLegacyHIDDevice* device = rig.path->registry().hidDevices().at(0);
  EXPECT_EQ(rig.apiUpdates, 1);
  // The root first, then the model's features as the configuration adds them.
  EXPECT_EQ(queriedFeatures(*driver), (std::vector<uint64_t>{0, 0x0005, 0x1000}));
  EXPECT_TRUE(device->isReadyVextor200());
  const auto swaps = driver->callsOf(driverclient::kSelectorSwapPrimaryMouseButton);
  ASSERT_EQ(swaps.size(), 1u) << "configured once, when the discovery ended";
  EXPECT_EQ(swaps[0].scalars, std::vector<uint64_t>{1});

  // Changed settings of another product leave it alone; its own set it up again at once.
  driver->clearCalls();
  rig.path->reconfigure(0xB317);
  EXPECT_TRUE(driver->calls().empty());
  rig.deviceSettings[0xB010].set("secondaryClickValue", plist::Value(int64_t(5)));
  rig.path->reconfigure(0xFFFF);
  ASSERT_EQ(driver->callsOf(driverclient::kSelectorSwapPrimaryMouseButton).size(), 1u);
  EXPECT_EQ(driver->callsOf(driverclient::kSelectorSwapPrimaryMouseButton)[0].scalars, std::vector<uint64_t>{0});
  EXPECT_TRUE(queriedFeatures(*driver).empty()) << "no second discovery, no feature added twice";
}

TEST(AgentLegacyHidPath, EveryDescribedProductGetsItsModelAndTheOthersTheGenericDevice) {
  using Is = bool (*)(YMLegacyHIDDevice*);
  struct Row {
    uint32_t pid;
    const char* model;
    Is is;
  } rows[] = {
      {0xB00B, "generic",
       [](YMLegacyHIDDevice* d) {
         return !dynamic_cast<LegacyTrackpadA*>(d) && !dynamic_cast<LegacyTouchMouseA*>(d) &&
                !dynamic_cast<LegacyMouseA*>(d) && !dynamic_cast<LegacyKeyboardA*>(d) &&
                !dynamic_cast<LegacyKeyboardB*>(d);
       }},
      {0xB00C, "LegacyTrackpadA", [](YMLegacyHIDDevice* d) { return dynamic_cast<LegacyTrackpadA*>(d) != nullptr; }},
      {0xB00D, "LegacyTouchMouseA", [](YMLegacyHIDDevice* d) { return dynamic_cast<LegacyTouchMouseA*>(d) != nullptr; }},
      {0xB010, "LegacyMouseA", [](YMLegacyHIDDevice* d) { return dynamic_cast<LegacyMouseA*>(d) != nullptr; }},
      {0xB011, "LegacyMouseA", [](YMLegacyHIDDevice* d) { return dynamic_cast<LegacyMouseA*>(d) != nullptr; }},
      {0xB316, "LegacyKeyboardA", [](YMLegacyHIDDevice* d) { return dynamic_cast<LegacyKeyboardA*>(d) != nullptr; }},
      {0xB317, "LegacyKeyboardB", [](YMLegacyHIDDevice* d) { return dynamic_cast<LegacyKeyboardB*>(d) != nullptr; }},
      {0xB318, "LegacyKeyboardA", [](YMLegacyHIDDevice* d) { return dynamic_cast<LegacyKeyboardA*>(d) != nullptr; }},
  };
  PathRig rig;
  uint32_t n = 1;
  for (const auto& row : rows) {
    const auto entry = legacyEntry(row.pid, n++);
    rig.serve(entry);
    rig.hidRegistry->add(entry);
  }
  rig.path->startObserver();
  rig.loop.runUntilIdle();
  const auto devices = rig.path->registry().hidDevices();
  ASSERT_EQ(devices.size(), std::size(rows));
  for (size_t i = 0; i < devices.size(); ++i) {
    EXPECT_EQ(devices[i]->productId(), rows[i].pid);
    EXPECT_TRUE(rows[i].is(devices[i])) << std::hex << rows[i].pid << " is no " << rows[i].model;
    EXPECT_TRUE(devices[i]->isReadyVextor200()) << std::hex << rows[i].pid;
  }
  EXPECT_EQ(rig.recorded.posted.size(), std::size(rows));
  EXPECT_TRUE(rig.driverNotices.empty());
}

TEST(AgentLegacyHidPath, WithoutDeviceSettingsTheDiscoveryEndsUnconfigured) {
  PathRig rig;
  const auto entry = legacyEntry(0xB010);
  auto driver = rig.serve(entry);
  rig.hidRegistry->add(entry);
  rig.path->startObserver();
  rig.loop.runUntilIdle();
  ASSERT_TRUE(rig.path->hasDevices());
  EXPECT_TRUE(rig.path->registry().hidDevices()[0]->isReadyVextor200());
  EXPECT_TRUE(driver->callsOf(driverclient::kSelectorSwapPrimaryMouseButton).empty());
}

TEST(AgentLegacyHidPath, StopAndRemovalTakeEveryDeviceAwayAndAStartAfterwardsFindsThemAgain) {
  PathRig rig;
  const auto entry = legacyEntry(0xB317);
  rig.serve(entry);
  rig.hidRegistry->add(entry);
  rig.path->startObserver();
  rig.loop.runUntilIdle();
  ASSERT_TRUE(rig.path->hasDevices());
  rig.path->stopObserver();
  rig.path->removeHIDNubs();
  EXPECT_FALSE(rig.path->observerRunning());
  EXPECT_FALSE(rig.path->hasDevices());
  EXPECT_EQ(rig.recorded.posted, (std::vector<Posted>{{kAdded, rig.recorded.posted[0].object},
                                                      {kRemoved, rig.recorded.posted[0].object}}));
  rig.path->startObserver();
  rig.loop.runUntilIdle();
  EXPECT_TRUE(rig.path->hasDevices());
}

TEST(AgentLegacyHidPath, WithoutTheDriverHostsFolderANubAsksForTheDriverNoticeAndStaysUnstarted) {
  runloop::ManualRunLoop directoryLoop;
  AgentLegacyHidPath::Backends backends;
  backends.eventServices = std::make_unique<driverclient::SocketEventServiceDirectory>(
      directoryLoop, "/nonexistent/corvane/driver", driverclient::SocketEventService::Options{});
  PathRig rig(nullptr, std::move(backends));
  rig.hidRegistry->add(legacyEntry(0xB316));
  rig.path->startObserver();
  rig.loop.runUntilIdle();
  rig.loop.advance(YMHIDNub::kSearchAttempts * YMHIDNub::kSearchPause);
  EXPECT_EQ(rig.driverNotices, (std::vector<std::pair<uint32_t, bool>>{{0xB316, true}}));
  ASSERT_EQ(rig.path->registry().nubs().size(), 1u);
  EXPECT_FALSE(rig.path->registry().nubs()[0]->isStarted());
  EXPECT_FALSE(rig.path->hasDevices());
  EXPECT_TRUE(rig.recorded.posted.empty());
}

// The device notifications as another process sees them: on a bus of the test's own.
struct LegacyNotificationsOnABus : ipc::testing::BusTest {
  std::mutex mutex;
  std::vector<Posted> seen;
};

TEST_F(LegacyNotificationsOnABus, AddedChangedAndRemovedCarryTheDevicesInstanceId) {
  auto poster = makeCenter();
  auto listener = makeCenter();
  const size_t expected = 3;
  for (const char* name : {kAdded, kChanged, kRemoved})
    listener->addObserver(name, loop, [&](const ipc::Notification& n) {
      std::lock_guard lock(mutex);
      seen.push_back({n.name, n.object});
      if (seen.size() == expected) loop.stop();
    });

  PathRig rig(poster.get());
  auto entry = legacyEntry(0xB00D);
  rig.serve(entry);
  rig.hidRegistry->add(entry);
  rig.path->startObserver();
  rig.loop.runUntilIdle();
  ASSERT_TRUE(rig.path->hasDevices());
  const std::string id = std::to_string(rig.path->registry().hidDevices()[0]->instanceID());
  entry.deviceName = "Renamed Legacy";
  rig.hidRegistry->change(entry);
  rig.hidRegistry->remove(entry.path);
  rig.loop.runUntilIdle();

  ASSERT_TRUE(runUntilStopped());
  std::lock_guard lock(mutex);
  EXPECT_EQ(seen, (std::vector<Posted>{{kAdded, id}, {kChanged, id}, {kRemoved, id}}));
}

TEST(HIDDescriptions, TheAgentsListDescribesEveryLegacyProductAndAFileTakesItsPlace) {
  std::vector<int64_t> described;
  for (const auto& d : builtInHIDDescriptions()) described.push_back(d.asDict()->get("Product ID")->asInt64().value());
  EXPECT_EQ(described, (std::vector<int64_t>{0xB00B, 0xB00C, 0xB00D, 0xB010, 0xB011, 0xB316, 0xB317, 0xB318}));

  corv::testing::TempDir dir;
  const auto file = dir.path() / "HID Descriptions.plist";
  EXPECT_EQ(loadHIDDescriptions(file), builtInHIDDescriptions()) << "absent";

  struct Case {
    const char* what;
    const char* content;
    size_t entries;  // 0: the agent's list
  } cases[] = {
      {"a list", R"(<?xml version="1.0"?><plist version="1.0"><array>
         <dict><key>Product ID</key><integer>45072</integer><key>@disabled</key><true/></dict>
         <string>not a description</string></array></plist>)",
       1},
      {"not a list", R"(<?xml version="1.0"?><plist version="1.0"><dict/></plist>)", 0},
      {"corrupt", "<plist><array><dict>", 0},
  };
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::trunc) << c.content;
    const auto loaded = loadHIDDescriptions(file);
    if (c.entries == 0) {
      EXPECT_EQ(loaded, builtInHIDDescriptions()) << c.what;
    } else {
      ASSERT_EQ(loaded.size(), c.entries) << c.what;
      EXPECT_NE(loaded[0].asDict()->get("@disabled"), nullptr) << c.what;
    }
  }
}

}  // namespace
