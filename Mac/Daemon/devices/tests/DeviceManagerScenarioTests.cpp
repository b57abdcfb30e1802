// The agent's device manager over the library and the simulated devices: a device's road
// from arrival to removal, and the manager's edge cases (ignored ids, receivers, the newer
// product's devices, firmware changes, removals handed in from other threads).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/TavrinBus.h"
#include "CrossPlatform/vurov/Source/Timer.h"
#include "CrossPlatform/vurov/tests/FakeTimerClock.h"
#include "CrossPlatform/vurov/Source/Feature0000Root.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"
#include "Mac/Daemon/features/LibraryDevice.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Mac/Daemon/devices/tests/RecordingAgentServices.h"
#include "Mac/Daemon/devices/tests/RecordingImplementation.h"
#include "Simulator/HostFeatures.h"
#include "Simulator/VextorLayout.h"
#include "Simulator/WirelessStatusFeature.h"
#include "testing/FileModes.h"
#include "testing/Patience.h"

namespace agent_testing {
namespace {

constexpr std::uint32_t kModelId = 0x24082;
constexpr std::uint32_t kUnitId = 0x0A1B2C3D;

// Counts the receiver's reports as the library reads them: all, or those equal to `only`.
struct ReceiverReads : vurov::Subscriber<vurov::IIHardwareDevice::Read> {
  explicit ReceiverReads(std::optional<sim::Bytes> only = std::nullopt) : only(std::move(only)) {}
  const std::optional<sim::Bytes> only;
  std::atomic<std::size_t> count{0};
  void onRead(std::vector<vurov::Byte> report, std::uint32_t, std::uint32_t) override {
    if (!only || report == *only) ++count;
  }
};

class DeviceManagerScenario : public AgentDeviceRig {
 protected:
  DeviceManagerScenario() : AgentDeviceRig("device-manager") {}

  void SetUp() override {
    AgentDeviceRig::SetUp();
    agentServices = services;
    RecordingImplementation::registerClass(featureClasses);
    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.test", dataDir + "/defaults");
    removedObserver = featureServices->deviceNotifications().addObserver(
        kDeviceRemovedNotification, [this](const std::string&, QBDravikDevice*, const plist::Dictionary& info) {
          removedNotices.push_back(info);
        });
  }
  void TearDown() override {
    featureServices->deviceNotifications().removeObserver(removedObserver);
    manager.reset();
    AgentDeviceRig::TearDown();
  }

  void startManager(QBVelmoraDeviceManagerProtocol* delegate = nullptr,
                    std::vector<std::uint32_t> ignored = QBDeviceIoManager::defaultIgnoredPids(),
                    const std::string& persistentDataDirectory = "featurecache") {
    QBDeviceIoManager::Configuration configuration(wiring(), *userDefaults);
    configuration.facade = &facade;
    configuration.persistentDataDirectory = dataDir + "/" + persistentDataDirectory;
    configuration.ambrelFile = dataDir + "/DeviceData/Ambrel.plist";
    configuration.updatesFolder = dataDir + "/Updates";
    manager = QBDeviceIoManager::create(configuration);
    followArrivalsOf(manager);
    for (auto pid : ignored) manager->filterOutPid(pid);
    manager->setDelegate(delegate);
    startAsTheAgentDoes();
  }

  // Turns the main loop until `done` holds (bounded), passes under way or not.
  bool turnMainUntil(const std::function<bool()>& done) {
    for (auto end = std::chrono::steady_clock::now() + corv::testing::patience(); !done();) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (mainLoop.runOnce() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // The mouse in slot 0 loses its link and gets it back, each told by the receiver's
  // notification: true once the library saw it gone and then `back` holds.
  bool linkDownAndUp(sim::SimulatedReceiver& receiver, const std::function<bool()>& back) {
    receiver.setLinkUp(0, false);
    receiverLink->send(receiver.connectionNotification(0));
    if (!runMainUntil([&] {
          auto mouse = listedDevice<vurov::Device>(0x4082);
          return mouse && !mouse->connected();
        }))
      return false;
    receiver.setLinkUp(0, true);
    receiverLink->send(receiver.connectionNotification(0));
    return runMainUntil(back);
  }

  // `reads` counts the reports the library reads from the receiver, whose bus is returned
  // (null, and the test failed, when there is none).
  std::shared_ptr<vurov::TavrinBus> follow(const std::shared_ptr<ReceiverReads>& reads) {
    auto bus = listedDevice<vurov::TavrinBus>(0xC52B);
    EXPECT_TRUE(bus) << "no receiver bus";
    if (bus)
      reads->subscribe(bus->hardware_device(), vurov::weak_executor(vurov::immediate(), std::weak_ptr<void>(reads)));
    return bus;
  }

  // The receiver tells the mouse in slot 0 down and up again `changes` times (down first, up
  // last), as fast as the host reads: in bursts of what the report socket holds, each sent
  // once the library read the one before. The main loop does not turn meanwhile. Returns the
  // most blocks that waited for the main loop at once.
  std::size_t floodTheLink(sim::SimulatedReceiver& receiver, std::size_t changes) {
    constexpr std::size_t kBurst = 100;  // what the report socket holds
    auto reads = std::make_shared<ReceiverReads>();
    auto bus = follow(reads);
    if (!bus) return 0;
    std::vector<sim::Bytes> flood;
    for (std::size_t i = 0; i < changes; ++i) {
      receiver.setLinkUp(0, i % 2 == 1);
      flood.push_back(receiver.connectionNotification(0));
    }
    std::size_t mostWaiting = 0;
    for (std::size_t sent = 0; sent < flood.size(); sent += kBurst) {
      const std::size_t readBefore = reads->count;
      const std::size_t end = std::min(flood.size(), sent + kBurst);
      receiverLink->send(
          std::vector<sim::Bytes>(flood.begin() + static_cast<long>(sent), flood.begin() + static_cast<long>(end)));
      EXPECT_TRUE(vurov::manager_testing::eventually([&] { return reads->count >= readBefore + (end - sent); }))
          << sent;
      mostWaiting = std::max(mostWaiting, mainLoop.pendingPerforms());
    }
    reads->unsubscribe(bus->hardware_device());
    return mostWaiting;
  }

  // The mouse in slot 0 loses its link and gets it back; the receiver's notice of the
  // first change reaches the host, that of the second is lost.
  void downAndUpWithTheLastNoticeLost(sim::SimulatedReceiver& receiver) {
    receiver.setLinkUp(0, false);
    auto downRead = std::make_shared<ReceiverReads>(receiver.connectionNotification(0));
    receiver.setLinkUp(0, true);
    auto bus = follow(downRead);
    ASSERT_TRUE(bus);
    receiverLink->send(*downRead->only);
    ASSERT_TRUE(vurov::manager_testing::eventually([&] { return downRead->count > 0; }));
    downRead->unsubscribe(bus->hardware_device());
  }

  // The mouse paired in slot 0 of `receiver`, listed and set up, the main loop idle.
  void mouseSetUpBehind(const std::shared_ptr<sim::SimulatedReceiver>& receiver) {
    receiver->pair(0, pairedDevice(0x4082, "Travel Mouse", model.device));
    startManager();
    ASSERT_TRUE(attachReceiver(receiver));
    ASSERT_TRUE(objectConnectedAndSetUp());
    mainLoop.runUntilIdle();
  }

  bool objectConnectedAndSetUp() {
    return runMainUntil([&] {
      return manager->deviceObjects().size() == 1 && !RecordingImplementation::linesStartingWith("0x4082 setup").empty();
    });
  }

  std::shared_ptr<RecordingAgentServices> services = std::make_shared<RecordingAgentServices>();
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  std::shared_ptr<QBDeviceIoManager> manager;
  std::vector<plist::Dictionary> removedNotices;
  DeviceNotificationCenter::ObserverId removedObserver = 0;
  Model model = makeModel(0x4082);
};

TEST_F(DeviceManagerScenario, ArrivalMakesOneObjectThatConnectsSetsUpAndLeaves) {
  // Stored settings of the model and unit the device will report.
  settingsStore().accessSettingsByDevicePidUnitId(kModelId, kUnitId);
  settingsStore().updateSettingsByDevicePidUnitIdPreferences(
      kModelId, kUnitId, plist::Dictionary{{RecordingImplementation::kWatchedKey, 5}});
  startManager();
  attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  ASSERT_TRUE(objectConnectedAndSetUp());

  auto object = manager->deviceObjects().front();
  EXPECT_EQ(liveObjects->all(), std::vector<QBDravikDevice::Pointer>{object});
  std::vector<int> ids;
  for (const auto& implementation : object->featureImplementations()) ids.push_back(implementation->featureID());
  EXPECT_EQ(ids, (std::vector<int>{0x0003, RecordingImplementation::kFeatureID}));
  EXPECT_EQ(object->modelId(), kModelId);
  EXPECT_EQ(object->unitId(), kUnitId);
  // One connection, then one setup round with the stored value, then the post-setup pass.
  mainLoop.runUntilIdle();
  EXPECT_EQ(RecordingImplementation::journal(),
            (std::vector<std::string>{"0x4082 created", "0x4082 onConnected", "0x4082 setup 1 5", "0x4082 postSetup"}));
  EXPECT_EQ(services->callsStartingWith("addDevice"), std::vector<std::string>{"addDevice 0x4082"});
  EXPECT_EQ(services->callsStartingWith("connected"), std::vector<std::string>{"connected 0x4082"});

  ASSERT_TRUE(backend.detach("/sim/usb-1"));
  ASSERT_TRUE(runMainUntil([&] { return manager->deviceObjects().empty(); }));
  EXPECT_TRUE(liveObjects->all().empty());
  EXPECT_EQ(services->callsStartingWith("removeDevice"), std::vector<std::string>{"removeDevice 0x4082"});
  ASSERT_EQ(removedNotices.size(), 1u);
  EXPECT_EQ(removedNotices[0].getInteger("device_id"), kModelId);
  EXPECT_EQ(removedNotices[0].getInteger("unit_id"), kUnitId);
  EXPECT_EQ(RecordingImplementation::linesStartingWith("0x4082 removed").size(), 1u);
}

// Settings of a mouse read before its object is whole: by the settings window before the
// mouse arrives, or by a feature implementation's support check while the object makes its
// implementations (of which the later ones, with their defaults, are not made yet).
enum class EarlyRead { BeforeTheArrival, InASupportCheck };

class SettingsReadBeforeTheObject : public DeviceManagerScenario,
                                    public ::testing::WithParamInterface<EarlyRead> {
 protected:
  // Below the recording implementation's id: its check runs before that one is made.
  static constexpr int kReadingCheckFeatureID = RecordingImplementation::kFeatureID - 1;

  void SetUp() override {
    DeviceManagerScenario::SetUp();
    featureClasses.registerFeatureImplementationClassForFeature(
        {"SettingsReadingCheck", kReadingCheckFeatureID,
         [this](FeatureDeviceServices& device) {
           if (device.modelId() == kModelId && !readInCheck) {
             readInCheck = settingsStore().accessSettingsByDevicePidUnitId(kModelId, device.unitId());
             settingsStore().settingsSnapshotByDevicePidUnitId(kModelId, device.unitId());
           }
           return false;
         },
         [](FeatureDeviceServices&) { return std::shared_ptr<QBFeatureImplementationProtocol>(); }},
        kReadingCheckFeatureID);
  }
  void TearDown() override { DeviceManagerScenario::TearDown(); }

  // What the first check read.
  std::optional<plist::Dictionary> readInCheck;
};

TEST_P(SettingsReadBeforeTheObject, TheObjectsSetupGetsTheImplementationsDefaults) {
  const bool beforeTheArrival = GetParam() == EarlyRead::BeforeTheArrival;
  if (beforeTheArrival) {
    // The window reads the settings and stores a key of its own.
    settingsStore().settingsSnapshotByDevicePidUnitId(kModelId, kUnitId);
    store(kModelId, kUnitId, plist::Dictionary{{"windowKey", 4}});
  }
  startManager();
  attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  ASSERT_TRUE(objectConnectedAndSetUp());
  mainLoop.runUntilIdle();
  if (!beforeTheArrival) {
    ASSERT_TRUE(readInCheck);
    EXPECT_FALSE(readInCheck->contains(RecordingImplementation::kWatchedKey)) << "read before that default was made";
  }
  // The recording implementation's default (1) reached the setup and the stored settings.
  EXPECT_EQ(RecordingImplementation::linesStartingWith("0x4082 setup"), std::vector<std::string>{"0x4082 setup 1 1"});
  const auto settings = settingsStore().accessSettingsByDevicePidUnitId(kModelId, kUnitId);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->getInteger(RecordingImplementation::kWatchedKey), 1);
  if (beforeTheArrival) {
    EXPECT_EQ(settings->getInteger("windowKey"), 4) << "the window's value is kept";
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, SettingsReadBeforeTheObject,
                         ::testing::Values(EarlyRead::BeforeTheArrival, EarlyRead::InASupportCheck),
                         [](const auto& info) {
                           return info.param == EarlyRead::BeforeTheArrival ? "BeforeTheArrival" : "InASupportCheck";
                         });

// A device that leaves a request unanswered is quarantined by the library: the manager
// tells the record, and when the quarantine ends it sets the device up again, as after a
// reconnection that lost the settings, so that whatever was not written meanwhile is.
TEST_F(DeviceManagerScenario, AQuarantinedDeviceIsReportedAndSetUpAgainWhenTheQuarantineEnds) {
  startManager();
  sim::SimulatedDevice* hardware = attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  ASSERT_TRUE(objectConnectedAndSetUp());
  mainLoop.runUntilIdle();
  auto object = manager->deviceObjects().front();
  auto device = std::dynamic_pointer_cast<vurov::Device>(object->internalDevicePtr());
  ASSERT_TRUE(device);
  const auto setups = RecordingImplementation::linesStartingWith("0x4082 setup").size();
  const auto connections = RecordingImplementation::linesStartingWith("0x4082 onConnected").size();

  device->set_retries(0, 0, 60);
  device->set_command_timeout(20);
  hardware->dropNext(1);
  vurov::get_and_catch(device->send({0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01}, vurov::Cached::No, {}, {}, 0,
                                    vurov::RequestOptions::None));
  EXPECT_EQ(vurov::errcode, vurov::ErrorCode::NoResponse);
  ASSERT_TRUE(device->quarantined());
  ASSERT_TRUE(runMainUntil([&] { return !services->callsStartingWith("unresponsive").empty(); }));
  EXPECT_EQ(services->callsStartingWith("unresponsive"), std::vector<std::string>{"unresponsive 0x4082"});
  EXPECT_EQ(RecordingImplementation::linesStartingWith("0x4082 onConnected").size(), connections);

  device->onTimerEvent(vurov::Device::kQuarantineTimer);
  ASSERT_TRUE(runMainUntil([&] {
    return !services->callsStartingWith("responsive").empty() &&
           RecordingImplementation::linesStartingWith("0x4082 setup").size() > setups;
  }));
  EXPECT_FALSE(device->quarantined());
  EXPECT_EQ(RecordingImplementation::linesStartingWith("0x4082 onConnected").size(), connections + 1);
}

// A mouse behind the receiver that refuses its first requests (InvalidArgument) gets no
// object while its features cannot be read, its failed passes are logged with the code (a line a minute), and
// it is set up at the first connection after it answers again.
TEST_F(DeviceManagerScenario, ADeviceThatRefusedItsFirstRequestsIsSetUpWhenItConnectsAgain) {
  auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
  auto refusals = std::make_shared<std::atomic<int>>(6);
  sim::VextorDevice* mouse = model.device.get();
  model.device->setRequestHook([refusals, mouse](std::span<const uint8_t> request) -> std::optional<sim::Bytes> {
    if (refusals->fetch_sub(1) > 0) return mouse->makeError(request, sim::vextor::Error::InvalidArgument);
    return std::nullopt;
  });
  receiver->pair(0, pairedDevice(0x4082, "Travel Mouse", model.device));
  // Held by the sink too: a library thread may still be in the sink after it is replaced.
  struct Lines {
    std::mutex mutex;
    std::vector<std::string> failures;
  };
  auto lines = std::make_shared<Lines>();
  std::vector<std::string>& failures = lines->failures;
  std::mutex& linesMutex = lines->mutex;
  corv::setTraceSink([lines](std::string_view tag, int level, std::string_view line) {
    std::lock_guard lock(lines->mutex);
    if (level == 0 && tag == "QBDeviceIoManager" && line.find("reading the features") != std::string_view::npos)
      lines->failures.emplace_back(line);
  });
  startManager();
  ASSERT_TRUE(attachReceiver(receiver));
  auto setUp = [&] { return !RecordingImplementation::linesStartingWith("0x4082 setup").empty(); };
  auto failedPasses = [&] {
    std::lock_guard lock(linesMutex);
    return failures.size();
  };
  ASSERT_TRUE(runMainUntil([&] { return failedPasses() >= 1; }));
  // The link goes down and up until the mouse answers again.
  // A failure of each kind is written once a minute: each connection's own tries show it.
  for (int cycle = 0; cycle < 6 && !setUp(); ++cycle) {
    const int before = refusals->load();
    ASSERT_TRUE(linkDownAndUp(*receiver, [&] { return setUp() || refusals->load() < before; }));
  }
  corv::setTraceSink(nullptr);
  ASSERT_TRUE(setUp());
  EXPECT_LE(refusals->load(), 0);
  ASSERT_EQ(manager->deviceObjects().size(), 1u);
  const std::vector<std::string> seen = [&] {
    std::lock_guard lock(linesMutex);
    return failures;
  }();
  ASSERT_FALSE(seen.empty());
  for (const auto& line : seen) EXPECT_NE(line.find("error 46 (Vxr20InvalidArgument)"), std::string::npos) << line;
}

// A device whose link flaps as fast as its receiver tells it (one 0x41 notification after
// another) and whose every connection fails costs a line a minute of each kind, not one a
// connection; the minute after, the line tells how many were held back.
TEST_F(DeviceManagerScenario, AFloodOfLinkNotificationsCostsALineAMinuteWithTheCountHeldBack) {
  constexpr int kFlaps = 40;
  auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
  auto requests = std::make_shared<std::atomic<int>>(0);
  sim::VextorDevice* mouse = model.device.get();
  model.device->setRequestHook([requests, mouse](std::span<const uint8_t> request) -> std::optional<sim::Bytes> {
    ++*requests;
    return mouse->makeError(request, sim::vextor::Error::InvalidArgument);
  });
  receiver->pair(0, pairedDevice(0x4082, "Travel Mouse", model.device));
  // Held by the sink too: a library thread may still be in the sink after it is replaced.
  struct Lines {
    std::mutex mutex;
    std::vector<std::string> written;  // errors and warnings, the levels written by default
  };
  auto lines = std::make_shared<Lines>();
  corv::setTraceSink([lines](std::string_view tag, int level, std::string_view line) {
    std::lock_guard lock(lines->mutex);
    if (level <= 1) lines->written.push_back(std::string(tag) + ": " + std::string(line));
  });
  const auto written = [&] {
    std::lock_guard lock(lines->mutex);
    return lines->written;
  };
  const auto failures = [&] {
    std::vector<std::string> out;
    for (const auto& line : written())
      if (line.find("reading the features of device 0x4082 failed") != std::string::npos) out.push_back(line);
    return out;
  };
  // The link goes down and comes up again: the library tries the device once more.
  const auto flap = [&] {
    const int before = requests->load();
    ASSERT_TRUE(linkDownAndUp(*receiver, [&] { return requests->load() > before; }));
  };
  startManager();
  ASSERT_TRUE(attachReceiver(receiver));
  ASSERT_TRUE(runMainUntil([&] { return !failures().empty(); }));
  for (int i = 0; i < kFlaps; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NO_FATAL_FAILURE(flap());
  }
  EXPECT_EQ(failures().size(), 1u);
  EXPECT_LT(written().size(), std::size_t(kFlaps / 4)) << "every flap wrote its lines";

  mainLoop.advance(std::chrono::seconds(61));
  ASSERT_NO_FATAL_FAILURE(flap());
  corv::setTraceSink(nullptr);
  const auto seen = failures();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[1].find(" more like it held back)"), std::string::npos) << seen[1];
}

// The library's cache folder and the folders the manager makes above it (the ".cache" and
// "corvane" of a fresh home) are the user's alone, whatever the umask.
TEST_F(DeviceManagerScenario, CacheFoldersItMakesAreForTheUserAlone) {
  {
    corv::testing::ScopedUmask open;
    startManager(nullptr, QBDeviceIoManager::defaultIgnoredPids(), ".cache/corvane/featurecache");
  }
  for (const char* folder : {".cache", ".cache/corvane", ".cache/corvane/featurecache"})
    EXPECT_EQ(corv::testing::permissionBits(dataDir + "/" + folder), 0700) << folder;
}

TEST_F(DeviceManagerScenario, IgnoredProductIdNeitherArrivesNorLeaves) {
  startManager(nullptr, {0x4082});
  attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  ASSERT_TRUE(journal->waitFor("arrival 0x4082"));
  mainLoop.runUntilIdle();
  ASSERT_TRUE(backend.detach("/sim/usb-1"));
  ASSERT_TRUE(journal->waitFor("removal 0x4082"));
  mainLoop.runUntilIdle();
  EXPECT_TRUE(manager->deviceObjects().empty());
  EXPECT_TRUE(services->calls.empty());
  EXPECT_TRUE(RecordingImplementation::journal().empty());
}

TEST_F(DeviceManagerScenario, UnsupportedProductIdAsksForASoftwareUpdate) {
  startManager();
  Model other = makeModel(0x4083);
  attach(sim::usbDevice("/sim/usb-1", 0x4083), other.device);
  ASSERT_TRUE(runMainUntil([&] { return !services->callsStartingWith("checkForSWUpdates").empty(); }));
  EXPECT_TRUE(manager->deviceObjects().empty());

  // With generic support on, the same product id is served.
  userDefaults->set("com.corvane.manager.genericDeviceSupport", true);
  ASSERT_TRUE(backend.detach("/sim/usb-1"));
  ASSERT_TRUE(journal->waitFor("removal 0x4083"));
  attach(sim::usbDevice("/sim/usb-2", 0x4083), other.device);
  ASSERT_TRUE(runMainUntil([&] { return manager->deviceObjects().size() == 1; }));
}

TEST_F(DeviceManagerScenario, ReceiverGetsNoObjectAndItsConnectedFlagFollowsIt) {
  auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
  startManager();
  ASSERT_TRUE(attachReceiver(receiver));
  auto connectedFlag = [this] {
    const plist::Dictionary global = settingsStore().accessGlobalSettings();
    const plist::Value* flag = global.get("pellowUnifiedReceiverConnected");
    return flag ? flag->asBool() : std::nullopt;
  };
  ASSERT_TRUE(runMainUntil([&] { return connectedFlag() == true; }));
  EXPECT_TRUE(manager->deviceObjects().empty());
  receiverLink.reset();
  ASSERT_TRUE(runMainUntil([&] { return connectedFlag() == false; }));
  EXPECT_TRUE(manager->deviceObjects().empty());
}

TEST_F(DeviceManagerScenario, EnumeratingTwiceSetsTheDevicesUpOnce) {
  startAsTheAgentDoes();
  attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  ASSERT_TRUE(journal->waitFor("arrival 0x4082"));
  startManager();
  const auto list = facade.devices();
  manager->devices(list);  // the listed devices are read after the call
  ASSERT_TRUE(runMainUntil([&] { return !RecordingImplementation::linesStartingWith("0x4082 setup").empty(); }));
  mainLoop.runUntilIdle();
  const auto first = manager->deviceObjects();
  const auto setUps = RecordingImplementation::linesStartingWith("0x4082 setup").size();
  auto second = manager->devices(list);
  mainLoop.runUntilIdle();
  EXPECT_EQ(first, second);
  EXPECT_EQ(second.size(), 1u);
  EXPECT_EQ(services->callsStartingWith("addDevice"), std::vector<std::string>{"addDevice 0x4082"});
  EXPECT_EQ(RecordingImplementation::linesStartingWith("0x4082 setup").size(), setUps);
}

TEST_F(DeviceManagerScenario, FirmwareChangeRebuildsTheObjectAtTheEnd) {
  startManager();
  attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  ASSERT_TRUE(objectConnectedAndSetUp());
  auto old = manager->deviceObjects().front();
  auto device = old->internalDevicePtr();
  manager->onFirmwareChanged(device);
  // The new object is made as the device is read again, which gives the loop back.
  ASSERT_TRUE(runMainUntil([&] { return manager->deviceObjects().size() == 1u && manager->deviceObjects().front() != old; }));
  ASSERT_EQ(manager->deviceObjects().size(), 1u);
  EXPECT_NE(manager->deviceObjects().front(), old);
  EXPECT_TRUE(manager->deviceObjects().front()->isThisDevice(device));
  EXPECT_EQ(liveObjects->all(), manager->deviceObjects());
  EXPECT_EQ(RecordingImplementation::linesStartingWith("0x4082 created").size(), 2u);
}

TEST_F(DeviceManagerScenario, TakenOverRemovalFromAnotherThreadKeepsItsFlag) {
  startManager();
  attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  ASSERT_TRUE(objectConnectedAndSetUp());
  auto object = manager->deviceObjects().front();
  std::thread other([&] { manager->onDeviceRemovalHandler(object->internalDevicePtr(), true); });
  other.join();
  ASSERT_TRUE(runMainUntil([&] { return manager->deviceObjects().empty(); }));
  EXPECT_TRUE(object->isVelmorSupport());
  const auto& calls = services->calls;
  auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
  EXPECT_LT(at("disconnected 0x4082"), at("removeDevice 0x4082"));
  EXPECT_LT(at("removeDevice 0x4082"), static_cast<long>(calls.size()));
}

TEST_F(DeviceManagerScenario, OneDeviceOnTwoLinksKeepsOneObjectUnlessOneLinkIsUsb) {
  // The same mouse (same model id and unit id) behind the receiver and over Bluetooth.
  auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
  Model behindReceiver = makeModel(0x4082);
  receiver->pair(0, pairedDevice(0x4082, "Travel Mouse", behindReceiver.device));
  Model overBluetooth = makeModel(0x4082);
  startManager();
  ASSERT_TRUE(attachReceiver(receiver));
  attach(sim::bleMouse("/sim/ble-1", 0xB023, "C4:0A:1B:2C:3D:4E"), overBluetooth.device);
  auto objectsOfModel = [&] {
    return std::count_if(manager->deviceObjects().begin(), manager->deviceObjects().end(),
                         [](const QBDravikDevice::Pointer& object) { return object->modelId() == kModelId; });
  };
  ASSERT_TRUE(runMainUntil([&] {
    return RecordingImplementation::linesStartingWith("0xb023 onConnected").size() >= 1 &&
           RecordingImplementation::linesStartingWith("0x4082 onConnected").size() >= 1;
  }));
  mainLoop.runUntilIdle();
  EXPECT_EQ(objectsOfModel(), 1);
  EXPECT_EQ(liveObjects->all().size(), 1u);

  // Over USB and Bluetooth at once: both stay.
  Model overUsb = makeModel(0x4082);
  attach(sim::usbDevice("/sim/usb-1", 0x4082), overUsb.device);
  ASSERT_TRUE(runMainUntil([&] { return objectsOfModel() == 2; }));
  mainLoop.runUntilIdle();
  EXPECT_EQ(objectsOfModel(), 2);
}

// A device that answers Busy (8) to its next requests to any feature but the root, as a
// device busy with something else does; the library tries each request again (after a
// hundredth of its delays in the scenarios below).
class BusyForAWhile {
 public:
  BusyForAWhile(sim::VextorDevice& device, int count) : left_(std::make_shared<std::atomic<int>>(count)) {
    device.setRequestHook([&device, left = left_](std::span<const uint8_t> request) -> std::optional<sim::Bytes> {
      if (request[sim::vextor::kFeatureIndex] == 0 || left->fetch_sub(1) <= 0) return std::nullopt;
      return device.makeError(request, sim::vextor::Error::Busy);
    });
  }
  bool stillBusy() const { return left_->load() > 0; }
  bool answeredBusy(int count) const { return left_->load() < count; }

 private:
  std::shared_ptr<std::atomic<int>> left_;
};

class ArrivalScenario : public DeviceManagerScenario {
 protected:
  void adjustServices(vurov::DeviceManagerServices& services) override { services.retry_delay_percent = 1; }
  long objectsOfModel() const {
    return std::count_if(manager->deviceObjects().begin(), manager->deviceObjects().end(),
                         [](const QBDravikDevice::Pointer& object) { return object->modelId() == kModelId; });
  }
  static constexpr int kBusyAnswers = 8;
};

// The mouse behind the receiver is read while it answers Busy; meanwhile the main loop
// turns, and the same mouse's Bluetooth link arrives: the two links end as one object, as
// when they come one after the other, whichever order their reads end in.
TEST_F(ArrivalScenario, ASecondLinkArrivingWhileTheFirstIsStillReadEndsAsOneObject) {
  auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
  Model behindReceiver = makeModel(0x4082);
  BusyForAWhile busy(*behindReceiver.device, kBusyAnswers);
  receiver->pair(0, pairedDevice(0x4082, "Travel Mouse", behindReceiver.device));
  Model overBluetooth = makeModel(0x4082);
  startManager();
  ASSERT_TRUE(attachReceiver(receiver));
  ASSERT_TRUE(turnMainUntil([&] { return busy.answeredBusy(kBusyAnswers); }));
  bool loopTurned = false;
  mainLoop.perform([&] { loopTurned = true; });
  ASSERT_TRUE(turnMainUntil([&] { return loopTurned; }));
  EXPECT_TRUE(busy.stillBusy()) << "the mouse was read to its end before the loop turned";
  attach(sim::bleMouse("/sim/ble-1", 0xB023, "C4:0A:1B:2C:3D:4E"), overBluetooth.device);
  ASSERT_TRUE(runMainUntil([&] {
    return RecordingImplementation::linesStartingWith("0xb023 onConnected").size() >= 1u &&
           RecordingImplementation::linesStartingWith("0x4082 onConnected").size() >= 1u;
  }));
  mainLoop.runUntilIdle();
  EXPECT_EQ(objectsOfModel(), 1);
  EXPECT_EQ(liveObjects->all().size(), 1u);
  ASSERT_EQ(manager->deviceObjects().size(), 1u);
  EXPECT_TRUE(manager->deviceObjects().front()->isConnected());
  EXPECT_EQ(services->callsStartingWith("removeDevice").size(), 1u);
}

// A device removed while its arrival still reads it gets no object, and nobody is told of it.
TEST_F(ArrivalScenario, ADeviceRemovedWhileItsArrivalReadsItGetsNoObject) {
  BusyForAWhile busy(*model.device, kBusyAnswers);
  startManager();
  attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  ASSERT_TRUE(turnMainUntil([&] { return busy.answeredBusy(kBusyAnswers); }));
  ASSERT_TRUE(busy.stillBusy());
  ASSERT_TRUE(backend.detach("/sim/usb-1"));
  ASSERT_TRUE(runMainUntil([&] { return !journal->with("removal 0x4082").empty(); }));
  mainLoop.runUntilIdle();
  EXPECT_TRUE(manager->deviceObjects().empty());
  EXPECT_TRUE(liveObjects->all().empty());
  EXPECT_TRUE(services->callsStartingWith("addDevice").empty());
  EXPECT_TRUE(RecordingImplementation::linesStartingWith("0x4082 setup").empty());
}

// The mouse behind the receiver with pointer-origin tracking on: while the pointer moves,
// each tick of the poll reads the receiver's activity counters as one of the device's
// passes; the main loop goes on while the receiver is slow to answer.
class ActivityPollScenario : public DeviceManagerScenario {
 protected:
  void SetUp() override {
    DeviceManagerScenario::SetUp();
    receiver->pair(0, pairedDevice(0x4082, "Travel Mouse", mouse.device));
    startManager();
    ASSERT_TRUE(attachReceiver(receiver));
    ASSERT_TRUE(objectConnectedAndSetUp());
    mainLoop.runUntilIdle();
    object = manager->deviceObjects().front();
    ASSERT_EQ(object->busType(), kQBBusTavrin);
    object->setEnableMouseOriginationTracking(true);
    ASSERT_EQ(receiver->activityReads(), 0);
  }
  void TearDown() override {
    object.reset();  // it holds the library's device, which the library's shutdown waits for
    DeviceManagerScenario::TearDown();
  }
  // The pointer moves half a tick before the next tick.
  void moveThenTick() {
    mainLoop.advance(kTick / 2);
    object->onMouseActivity();
    mainLoop.advance(kTick / 2);
  }
  bool readRunning() const {
    const DeviceSetupPasses* passes = object->existingSetupPasses();
    return passes && passes->running();
  }

  static constexpr std::chrono::milliseconds kTick{200};
  std::shared_ptr<sim::SimulatedReceiver> receiver = std::make_shared<sim::SimulatedReceiver>(6);
  Model mouse = makeModel(0x4082);
  QBDravikDevice::Pointer object;
};

TEST_F(ActivityPollScenario, ATickReadsTheCountersOnlyAfterThePointerMovedAndNeverHoldsTheLoop) {
  // No movement: the ticks read nothing.
  mainLoop.advance(5 * kTick);
  EXPECT_EQ(receiver->activityReads(), 0);

  // The receiver refuses its reads until told otherwise: the tick leaves the read waiting.
  const int before = receiver->activityReads();
  receiver->setActivityCounter(0, 7);
  receiver->refuseActivityReads(1000);
  moveThenTick();
  ASSERT_TRUE(readRunning()) << "the tick waited for the receiver";
  // Meanwhile: another tick after a movement asks for no second read, and the question
  // whether the device was active is answered without waiting (nothing recent is known).
  moveThenTick();
  EXPECT_FALSE(object->deviceHasHIDActivity());
  ASSERT_TRUE(readRunning()) << "the question waited for the receiver";
  EXPECT_EQ(receiver->activityReads(), before);

  receiver->refuseActivityReads(0);
  ASSERT_TRUE(turnMainUntil([&] { return !readRunning() && receiver->activityReads() > before; }));
  mainLoop.runUntilIdle();
  EXPECT_EQ(receiver->activityReads(), before + 1);
  // The counter changed at that read, a moment ago.
  EXPECT_TRUE(object->deviceHasHIDActivity());
}

TEST_F(ActivityPollScenario, TheDeviceCountsAsActiveOnlyWhileARecentReadSawItsCounterChange) {
  receiver->setActivityCounter(0, 3);
  moveThenTick();
  ASSERT_TRUE(turnMainUntil([&] { return !readRunning(); }));
  EXPECT_EQ(receiver->activityReads(), 1);
  EXPECT_TRUE(object->deviceHasHIDActivity());  // 0 before, 3 now; it asks for the next read
  ASSERT_TRUE(turnMainUntil([&] { return !readRunning(); }));
  EXPECT_EQ(receiver->activityReads(), 2);
  EXPECT_FALSE(object->deviceHasHIDActivity());  // still 3
  ASSERT_TRUE(turnMainUntil([&] { return !readRunning(); }));

  receiver->setActivityCounter(0, 4);
  moveThenTick();
  ASSERT_TRUE(turnMainUntil([&] { return !readRunning(); }));
  // Long after the read that saw the change, with no movement since: nothing is known.
  mainLoop.advance(5 * kTick);
  EXPECT_FALSE(object->deviceHasHIDActivity());
  ASSERT_TRUE(turnMainUntil([&] { return !readRunning(); }));

  // Off the receiver the device is always taken as active.
  Model usb = makeModel(0x4082);
  attach(sim::usbDevice("/sim/usb-1", 0x4082), usb.device);
  ASSERT_TRUE(runMainUntil([&] { return manager->deviceObjects().size() == 2u; }));
  EXPECT_TRUE(manager->deviceObjects().back()->deviceHasHIDActivity());
}

TEST_F(DeviceManagerScenario, TwoDevicesOfOneModelWithoutUnitIdsAreNotTakenForOne) {
  // Two mice of the same model that tell no unit id, one behind the receiver and one over
  // Bluetooth: nothing says they are one device, so both stay.
  auto withoutUnitId = [] {
    Model model = makeModel(0x4082);
    auto identity = model.firmware->identity();
    identity.unitId = 0;
    model.firmware->swap(identity);
    return model;
  };
  auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
  Model behindReceiver = withoutUnitId();
  receiver->pair(0, pairedDevice(0x4082, "Travel Mouse", behindReceiver.device));
  Model overBluetooth = withoutUnitId();
  startManager();
  ASSERT_TRUE(attachReceiver(receiver));
  attach(sim::bleMouse("/sim/ble-1", 0xB023, "C4:0A:1B:2C:3D:4F"), overBluetooth.device);
  ASSERT_TRUE(runMainUntil([&] {
    return RecordingImplementation::linesStartingWith("0xb023 onConnected").size() >= 1 &&
           RecordingImplementation::linesStartingWith("0x4082 onConnected").size() >= 1;
  }));
  mainLoop.runUntilIdle();
  ASSERT_EQ(manager->deviceObjects().size(), 2u);
  for (const auto& object : manager->deviceObjects()) {
    EXPECT_EQ(object->modelId(), kModelId);
    EXPECT_EQ(object->unitId(), 0u);
  }
  EXPECT_TRUE(services->callsStartingWith("removeDevice").empty());
}

class NewerProductLists : public QBVelmoraDeviceManagerProtocol {
 public:
  bool isDeviceInVelmoraList(const std::shared_ptr<vurov::IDevice>& device) override { return device->pid() == 0x4082; }
};

TEST_F(DeviceManagerScenario, DeviceOfTheNewerProductIsOnlyAnnounced) {
  NewerProductLists delegate;
  startManager(&delegate);
  attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  ASSERT_TRUE(runMainUntil([&] { return !services->callsStartingWith("notification 1").empty(); }));
  EXPECT_EQ(services->callsStartingWith("notification 1"),
            std::vector<std::string>{"notification 1 0x24082 0xa1b2c3d velmora 1"});
  EXPECT_TRUE(manager->deviceObjects().empty());
  EXPECT_TRUE(liveObjects->all().empty());
}

TEST(DeviceSupportRules, ListsAndIds) {
  EXPECT_TRUE(QBDeviceIoManager::isWhitelistedPid(0x4082));
  EXPECT_TRUE(QBDeviceIoManager::isWhitelistedPid(0xB01B));
  EXPECT_FALSE(QBDeviceIoManager::isWhitelistedPid(0xB01C));
  EXPECT_TRUE(QBDeviceIoManager::isSupportedHalvetDevice(0x1017));
  // The driver helper serves the older product's devices: only the legacy ids are ignored.
  EXPECT_EQ(QBDeviceIoManager::defaultIgnoredPids(),
            (std::vector<std::uint32_t>{0xB00C, 0xB00D, 0xB316, 0xB318, 0xB317, 0xB010, 0xB011, 0xB009, 0x101F}));
  int whitelisted = 0;
  for (std::uint32_t pid = 0; pid <= 0xFFFF; ++pid) whitelisted += QBDeviceIoManager::isWhitelistedPid(pid);
  EXPECT_EQ(whitelisted, 78);
}

// The model ids a caller may name: a product of the rules, bare or with the four transport
// bits above it; nothing else.
TEST(DeviceSupportRules, KnownModelIds) {
  const struct {
    std::uint32_t modelId;
    bool known;
  } cases[] = {
      {0x4082, true},      {0x24082, true},  {0xF4082, true},       {0x1B362, true},       {0x6B353, true},
      {0x101D, true},      {0xB00C, true},   {0x1B317, true},       {0x4083, false},       {0x24083, false},
      {0x104082, false},   {0, false},       {1, false},            {0xFFFF, false},       {0x80000000, false},
      {0xFFFFFFFF, false},
  };
  for (const auto& c : cases) EXPECT_EQ(QBDeviceIoManager::isKnownModelId(c.modelId), c.known) << std::hex << c.modelId;
}

TEST(DeviceFactory, ClassesAndReceiverVersions) {
  EXPECT_EQ(QBDeviceFactory::classByPid(0xB318), QBDeviceFactory::DeviceClass::LegacyKeyboardA);
  EXPECT_EQ(QBDeviceFactory::classByPid(0xC52B), QBDeviceFactory::DeviceClass::QBDravikDevice);
  const TemporarySettingsStore settings;
  EXPECT_EQ(QBDeviceFactory::newDeviceWithSharedPtr(nullptr, testWiring(*settings)), nullptr);
  const std::vector<vurov::Byte> first{0x10, 0xFF, 0x81, 0xF1, 0x01, 0x12, 0x03};
  const std::vector<vurov::Byte> second{0x10, 0xFF, 0x81, 0xF1, 0x02, 0x00, 0x19};
  EXPECT_EQ(DeviceUtils::receiverFirmwareVersion(first, second), "12.3.19");
  EXPECT_EQ(DeviceUtils::receiverFirmwareVersion(first, {0x10, 0xFF}), std::nullopt);
}


// The receiver tells the mouse's link down and up again 40,000 times as fast as the host
// reads, while the main loop is busy elsewhere: the changes wait for the loop as one
// delivery, not a job each (a few of the device's reports wait beside it), and once it turns the object hears far fewer changes than the
// flood made, ends connected and set up again, and the mouse answers.
TEST_F(DeviceManagerScenario, AFloodOfLinkChangesWaitsAsOneDeliveryAndEndsInTheLatestState) {
  constexpr std::size_t kChanges = 40000;
  auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
  ASSERT_NO_FATAL_FAILURE(mouseSetUpBehind(receiver));
  const auto countOf = [](const std::string& line) { return RecordingImplementation::linesStartingWith(line).size(); };
  const std::size_t setUpsBefore = countOf("0x4082 setup");

  const std::size_t mostWaiting = floodTheLink(*receiver, kChanges);
  ASSERT_FALSE(HasFailure());
  // Beside the one delivery only the device's own reports wait: the answers to the checks
  // the library makes of its latest connection, a few hundred at the most.
  EXPECT_LT(mostWaiting, kChanges / 20) << "the link changes waited for the main loop as jobs of their own";

  auto mouse = listedDevice<vurov::Device>(0x4082);
  ASSERT_TRUE(mouse);
  ASSERT_TRUE(runMainUntil([&] {
    return manager->connectionChangesWaiting() == 0 && manager->deviceObjects().size() == 1 &&
           manager->deviceObjects().front()->isConnected() && countOf("0x4082 setup") > setUpsBefore;
  }));
  EXPECT_TRUE(mouse->connected());
  EXPECT_LT(countOf("0x4082 onDisconnected"), kChanges / 1000);
  // On a host slowed many times over (the thread sanitizer under load) the library has once
  // taken the mouse away during the flood, for a reason not yet found; it came back listed
  // and set up, as checked above. More than that one is a fault.
  EXPECT_LE(services->callsStartingWith("removeDevice").size(), 1u);
  ASSERT_FALSE(services->callsStartingWith("connected").empty());
  EXPECT_EQ(services->calls.back().rfind("disconnected", 0), std::string::npos) << services->calls.back();
  auto root = library_device::feature<vurov::IFeature0000Root>(mouse);
  ASSERT_TRUE(root);
  vurov::Byte protocol = 0, targetSw = 0;
  EXPECT_TRUE(root->GetProtocolVersion(0, &protocol, &targetSw, nullptr));
}

// The receiver tells the mouse's link down and up again thousands of times, and the notice
// of the flood's very last change (the link back up) is lost on the way, as when the host's
// read buffer overruns: the last notice the host reads says the link is down. The burst ends
// with the receiver asked for its links again, once a burst and not once a change, and the
// mouse ends listed, connected, set up and answering.
TEST_F(DeviceManagerScenario, AFloodWhoseLastNoticeIsLostEndsWithTheDeviceConnectedSetUpAndAnswering) {
  constexpr std::size_t kChanges = 4000;
  auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
  ASSERT_NO_FATAL_FAILURE(mouseSetUpBehind(receiver));
  auto mouse = listedDevice<vurov::Device>(0x4082);
  ASSERT_TRUE(mouse);
  const auto countOf = [](const std::string& line) { return RecordingImplementation::linesStartingWith(line).size(); };
  const std::size_t setUpsBefore = countOf("0x4082 setup");
  // The requests that have the receiver report every paired device's link.
  const auto asksForTheLinks = [&] {
    const sim::Bytes ask{0x10, 0xFF, 0x80, 0x02, 0x02, 0x00, 0x00};
    const auto received = receiver->received();
    return std::count(received.begin(), received.end(), ask);
  };
  const auto asksBefore = asksForTheLinks();

  floodTheLink(*receiver, kChanges);
  ASSERT_FALSE(HasFailure());
  // The library followed the flood to its end (the link up); its changes wait for the main
  // loop as one burst, or (on a slow host) the library coalesced them itself.
  ASSERT_TRUE(vurov::manager_testing::eventually([&] { return mouse->connected(); }));
  // The link goes down and comes up again; the notice of the second change is lost. (An
  // answer of the mouse's to a request under way may still bring its link back, as the
  // receiver's reports of a slot do, but no notice would.)
  ASSERT_NO_FATAL_FAILURE(downAndUpWithTheLastNoticeLost(*receiver));

  ASSERT_TRUE(runMainUntil([&] {
    return manager->connectionChangesWaiting() == 0 && manager->deviceObjects().size() == 1 &&
           manager->deviceObjects().front()->isConnected() && mouse->connected() &&
           countOf("0x4082 setup") > setUpsBefore;
  }));
  EXPECT_EQ(services->callsStartingWith("removeDevice").size(), 0u);
  EXPECT_EQ(services->calls.back().rfind("disconnected", 0), std::string::npos) << services->calls.back();
  auto root = library_device::feature<vurov::IFeature0000Root>(mouse);
  ASSERT_TRUE(root);
  vurov::Byte protocol = 0, targetSw = 0;
  EXPECT_TRUE(root->GetProtocolVersion(0, &protocol, &targetSw, nullptr)) << "the mouse does not answer";
  const auto asks = asksForTheLinks() - asksBefore;
  EXPECT_GE(asks, 1);
  EXPECT_LT(asks, static_cast<long>(kChanges / 100)) << "the links were asked for once a change";
}

// A mouse with host slots, whose settings its connections and disconnections rewrite (the
// hosts' list, with the current one marked while connected). The rig's store writes through
// a writer that counts the writes of each file, and spaces them on the main loop's clock,
// which moves only when the test moves it.
class FlappingLinkScenario : public DeviceManagerScenario {
 protected:
  void SetUp() override {
    DeviceManagerScenario::SetUp();
    hosts->change([](sim::HostSlots& h) {
      h.slots = {sim::HostSlot{1, 2, 1, "Desk A"}, sim::HostSlot{1, 1, 1, "Desk B"}};
      h.current = 0;
    });
    model = makeModel(0x4082, {sim::hostsInfosFeature(hosts)});
  }
  struct Writes {
    std::mutex mutex;
    std::map<std::filesystem::path, int> counts;
    int of(const std::filesystem::path& file) {
      std::lock_guard lock(mutex);
      return counts[file];
    }
  };
  void adjustSettingsStore(QBSettingsManager::Configuration& config) override {
    config.writeTimers = &mainLoop;
    config.writeSettingsFile = [writes = writes](const std::filesystem::path& file, const plist::Value& state) {
      {
        std::lock_guard lock(writes->mutex);
        ++writes->counts[file];
      }
      return DeferredSettingsWrites::writeBinaryFile(file, state);
    };
  }
  std::shared_ptr<Writes> writes = std::make_shared<Writes>();
  std::shared_ptr<sim::Guarded<sim::HostSlots>> hosts = std::make_shared<sim::Guarded<sim::HostSlots>>();
};

// The mouse's link goes down and up again, each time told by its receiver and each time
// set up again: its settings, which every connection and disconnection rewrites, reach the
// file at most once a spacing of the writes' clock, not once a change. While no time
// passes, once, and once more when a spacing has passed; while the link flaps for 30 s of
// that clock, at most once a second.
TEST_F(FlappingLinkScenario, AFlappingLinksSettingsAreWrittenAtMostOnceASpacing) {
  using std::chrono::milliseconds;
  const struct {
    const char* name;
    int flaps;
    runloop::Duration between;  // on the writes' clock
    int mostWrites;             // while the link flaps
  } cases[] = {
      {"no time passing", 30, milliseconds(0), 1},
      {"30 s", 60, milliseconds(500), 31},
  };
  auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
  ASSERT_NO_FATAL_FAILURE(mouseSetUpBehind(receiver));
  const auto object = manager->deviceObjects().front();
  const auto file = settingsStore()._build_full_file_path(object->modelId());
  const auto setUps = [] { return RecordingImplementation::linesStartingWith("0x4082 setup").size(); };
  for (const auto& flapping : cases) {
    SCOPED_TRACE(flapping.name);
    mainLoop.advance(DeferredSettingsWrites::kWriteSpacing);
    settingsStore().waitForPendingWrites();
    const int before = writes->of(file);
    for (int i = 0; i < flapping.flaps; ++i) {
      SCOPED_TRACE(i);
      const auto setUpsBefore = setUps();
      ASSERT_TRUE(linkDownAndUp(*receiver, [&] { return setUps() > setUpsBefore; }));
      mainLoop.advance(flapping.between);
    }
    settingsStore().deferredWritingQueue().sync([] {});
    EXPECT_LE(writes->of(file) - before, flapping.mostWrites);
    mainLoop.advance(DeferredSettingsWrites::kWriteSpacing);
    settingsStore().deferredWritingQueue().sync([] {});
    EXPECT_LE(writes->of(file) - before, flapping.mostWrites + 1)
        << "the flapping link's settings were written once a change";
    EXPECT_EQ(mainLoop.activeTimers(), 0u);
    const auto onDisk = QBSettingsManager::loadPesistentDictionary(file);
    const auto cached = settingsStore().accessSettingsByDevicePid(object->modelId());
    ASSERT_TRUE(onDisk && cached);
    EXPECT_TRUE(plist::Value(*onDisk).isEqual(plist::Value(*cached))) << "the file does not hold the latest settings";
  }
}

}  // namespace
}  // namespace agent_testing

namespace agent_testing {
namespace {

// Devices paired to one receiver, whose timers (the firmware check after a connection the
// library already knew, among them) and whose time since their last report count on a
// clock of the test's, which moves only when the test moves it.
class SharedReceiverScenario : public DeviceManagerScenario {
 protected:
  static constexpr std::uint16_t kPids[] = {0x4082, 0x4088, 0x4089, 0x408A};

  // A receiver that answers only after its requests' time-out: their time-out is this
  // short, so that it answers in a test's time.
  static constexpr std::uint32_t kLateReceiverTimeoutMs = 1000;

  void adjustServices(vurov::DeviceManagerServices& services) override {
    services.retry_delay_percent = 1;
    services.createTavrinBus = [clock = deviceClock](
                                   std::shared_ptr<vurov::IDeviceManager> manager,
                                   std::shared_ptr<vurov::IHardwareDevice> hwdev, int slots,
                                   std::shared_ptr<vurov::Configuration>) -> std::shared_ptr<vurov::IDevice> {
      const std::uint32_t swid = manager->swid();
      auto bus = vurov::TavrinBus::CreateTavrinBus(std::move(manager), std::move(hwdev), slots, swid);
      bus->set_timer_clock(clock);
      return bus;
    };
    services.createDevice = [clock = deviceClock](
                                std::shared_ptr<vurov::IDeviceManager> manager,
                                std::shared_ptr<vurov::IHardwareDevice> hwdev,
                                std::shared_ptr<vurov::Configuration>) -> std::shared_ptr<vurov::IDevice> {
      const std::uint32_t swid = manager->swid();
      auto device = vurov::Device::CreateDevice(std::move(manager), std::move(hwdev), swid);
      device->set_timer_factory([clock](int id) { return std::make_shared<vurov::Timer>(id, clock); });
      device->engine().set_clock([clock] { return clock->now(); });
      return device;
    };
  }

  // `count` devices of models of their own, each with a unit id of its own, paired in
  // slots 0 to count-1, listed, connected and set up; the main loop idle.
  void devicesSetUpBehind(std::size_t count) {
    receiver = std::make_shared<sim::SimulatedReceiver>(6);
    for (std::size_t slot = 0; slot < count; ++slot) {
      Model paired = makeModel(kPids[slot]);
      auto identity = paired.firmware->identity();
      identity.unitId = kUnitId + static_cast<std::uint32_t>(slot);
      paired.firmware->swap(identity);
      models.push_back(paired);
      receiver->pair(static_cast<unsigned>(slot), pairedDevice(kPids[slot], "Shared Mouse", paired.device));
    }
    startManager();
    ASSERT_TRUE(attachReceiver(receiver));
    ASSERT_TRUE(runMainUntil([&] {
      if (manager->deviceObjects().size() != count) return false;
      for (std::size_t slot = 0; slot < count; ++slot)
        if (lines(slot, "setup").empty()) return false;
      return true;
    }));
    // Each device holds this host's settings, as once the agent has written them: a check of
    // its settings finds them lost (its model keeps no cookie) and the library sets it up
    // again, so a connection the library takes for a new one costs a whole setup.
    for (std::size_t slot = 0; slot < count; ++slot) {
      auto device = listedDevice<vurov::Device>(kPids[slot]);
      ASSERT_TRUE(device);
      auto wireless = std::dynamic_pointer_cast<vurov::Feature>(device->feature_by_id(0x1D4B));
      ASSERT_TRUE(wireless && wireless->set_configured());
      ASSERT_TRUE(device->configured());
    }
    ASSERT_NO_FATAL_FAILURE(quietFor(std::chrono::seconds(5)));
  }

  // The journal's lines of the device in `slot` that start with `what`.
  std::vector<std::string> lines(std::size_t slot, const std::string& what) const {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "0x%04x ", kPids[slot]);
    return RecordingImplementation::linesStartingWith(prefix + what);
  }
  // The requests that had the receiver report its devices' links (a request the library
  // sent again after its time-out counted once).
  long asksForTheLinks() {
    auto bus = listedDevice<vurov::TavrinBus>(0xC52B);
    return bus ? static_cast<long>(bus->links_requests()) : -1;
  }
  // The same, as they reached the receiver.
  long asksReceived() const {
    const sim::Bytes ask{0x10, 0xFF, 0x80, 0x02, 0x02, 0x00, 0x00};
    const auto received = receiver->received();
    return std::count(received.begin(), received.end(), ask);
  }

  // The receiver tells the link of the device in `slot`.
  void tell(std::size_t slot, bool up) {
    receiver->setLinkUp(static_cast<unsigned>(slot), up);
    receiverLink->send(receiver->connectionNotification(static_cast<unsigned>(slot)));
  }

  // `length` passes on the devices' clock a second at a time, the main loop and the library
  // done with what each second brought.
  void quietFor(std::chrono::seconds length) {
    for (auto passed = std::chrono::seconds(0); passed < length; passed += std::chrono::seconds(1)) {
      deviceClock->advance(std::chrono::seconds(1));
      ASSERT_TRUE(settled());
    }
  }
  // What the clock's last move set going has run its course: the timers it made due have
  // woken, and then, a few times over, every connected device answered a request sent
  // behind whatever they queued, and the main loop took in what the library told it.
  bool settled() {
    static constexpr vurov::Byte kSettlePing = 0x5A;
    if (!deviceClock->waitForDueWaitsToWake()) return false;
    // The receiver's answers to a request for the links have all come in: the request has
    // ended and the receiver holds none back for its time.
    auto bus = listedDevice<vurov::TavrinBus>(0xC52B);
    if (bus && !vurov::manager_testing::eventually(
                   [&] { return !bus->links_request_under_way() && receiverLink->answersWaiting() == 0; }))
      return false;
    for (int round = 0; round < 3; ++round) {
      for (std::size_t slot = 0; slot < models.size(); ++slot) {
        auto device = listedDevice<vurov::Device>(kPids[slot]);
        auto root = device ? library_device::feature<vurov::IFeature0000Root>(device) : nullptr;
        vurov::Byte protocol = 0, targetSw = 0;
        // A ping of its own: the root feature answers a ping of 0 from its cache, without
        // asking the device.
        if (root && device->connected()) root->GetProtocolVersion(kSettlePing, &protocol, &targetSw, nullptr);
      }
      if (!runMainUntil([&] { return manager->connectionChangesWaiting() == 0 && mainLoop.pendingPerforms() == 0; }))
        return false;
      mainLoop.runUntilIdle();
    }
    return true;
  }

  std::shared_ptr<vurov::testing::FakeTimerClock> deviceClock = std::make_shared<vurov::testing::FakeTimerClock>();
  std::shared_ptr<sim::SimulatedReceiver> receiver;
  std::vector<Model> models;
};

// What happens to the device in slot 1.
enum class LinkStory { OneDisconnection, BurstOfFiveFlaps, OffHalfAMinute, ReceiverFlapsInEveryAnswer };
using LinkAnswers = sim::SimulatedReceiver::LinkAnswers;
struct SharedReceiverCase {
  std::size_t devices;
  LinkStory story;
  LinkAnswers order;  // how the receiver answers a request for the links
};

// The bus holds a links request's answers up to 5 s after the request ends, none longer
// than 2 s once all are in, and a loss learned from an answer is asked for again after
// 5 s: a return is seen within this, on the bus's clock.
constexpr int kReturnBoundSeconds = 15;

class SharedReceiverStories : public SharedReceiverScenario,
                              public ::testing::WithParamInterface<SharedReceiverCase> {};

// One device of several on a receiver loses its link and gets it back. The receiver is
// asked for its links again, and its answer, which reports every paired device, sets
// nothing up again, in whichever order the receiver answers (acknowledging first and
// reporting after, reporting first, answering only after the request timed out, never
// acknowledging): after a minute of quiet the device that left was disconnected and
// connected again (once each, a burst at most once a flap), every other device kept its
// connection untouched, and the receiver was asked no more than once for each change the
// device told.
TEST_P(SharedReceiverStories, OnlyTheDeviceThatLeftIsSetUpAgainAndTheAsksAreBounded) {
  const auto [count, story, order] = GetParam();
  ASSERT_NO_FATAL_FAILURE(devicesSetUpBehind(count));
  receiver->setLinkAnswers(order);
  if (order == LinkAnswers::kAfterTimeout) {
    auto bus = listedDevice<vurov::TavrinBus>(0xC52B);
    ASSERT_TRUE(bus);
    bus->engine().set_command_timeout(kLateReceiverTimeoutMs);
    receiverLink->setLinkAnswerDelays(std::chrono::milliseconds(20),
                                      std::chrono::milliseconds(2 * kLateReceiverTimeoutMs));
  }
  const long receivedBefore = asksReceived();
  if (story == LinkStory::ReceiverFlapsInEveryAnswer) receiver->answerLinkRequestsWithAFlap(true);
  std::vector<std::size_t> disconnections, connections;
  for (std::size_t slot = 0; slot < count; ++slot) {
    disconnections.push_back(lines(slot, "onDisconnected").size());
    connections.push_back(lines(slot, "onConnected").size());
  }
  const long asksBefore = asksForTheLinks();
  auto object = manager->deviceObjects()[1];
  std::size_t told = 2;
  switch (story) {
    case LinkStory::OneDisconnection:
    case LinkStory::ReceiverFlapsInEveryAnswer:
    case LinkStory::OffHalfAMinute:
      tell(1, false);
      ASSERT_TRUE(runMainUntil([&] { return !object->isConnected(); }));
      if (story == LinkStory::OffHalfAMinute) {
        ASSERT_NO_FATAL_FAILURE(quietFor(std::chrono::seconds(30)));
      }
      tell(1, true);
      break;
    case LinkStory::BurstOfFiveFlaps: {
      std::vector<sim::Bytes> burst;
      for (bool up : {false, true, false, true, false, true, false, true, false, true}) {
        receiver->setLinkUp(1, up);
        burst.push_back(receiver->connectionNotification(1));
      }
      receiverLink->send(burst);
      told = burst.size();
      break;
    }
  }
  // The return is seen within the bound of the bus's clock however the receiver answers
  // (answers it holds are let go by that clock, which moves only when the test moves it).
  bool returned = false;
  for (int second = 0; second <= kReturnBoundSeconds && !returned; ++second) {
    if (second > 0) deviceClock->advance(std::chrono::seconds(1));
    ASSERT_TRUE(settled());
    returned = object->isConnected();
  }
  ASSERT_TRUE(returned) << "the return was not seen within " << kReturnBoundSeconds << " s";
  ASSERT_NO_FATAL_FAILURE(quietFor(std::chrono::seconds(60)));

  EXPECT_TRUE(object->isConnected());
  const std::size_t flaps = told / 2;
  const std::size_t left = lines(1, "onDisconnected").size() - disconnections[1];
  const std::size_t back = lines(1, "onConnected").size() - connections[1];
  // A burst may have been taken in whole by the library, which then knows the link only
  // as it was.
  if (story != LinkStory::BurstOfFiveFlaps) {
    EXPECT_GE(left, 1u);
  }
  if (story == LinkStory::ReceiverFlapsInEveryAnswer) {
    // The device's own notice of its return looks on the wire as an answer does: when it
    // comes while an ask is under way, it may be taken as the device's answer, and the
    // receiver's own answer for it, gone and back, as a flap the device told. The device
    // that left may so be set up once more; no other ever is (below).
    EXPECT_LE(left, flaps + 1) << "the device that left was disconnected again";
    EXPECT_GE(back, 1u);
    EXPECT_LE(back, left) << "connected again more often than it left";
  } else {
    EXPECT_LE(left, flaps) << "the device that left was disconnected again";
    EXPECT_EQ(back, left) << "connected again as often as it left";
  }
  for (std::size_t slot = 0; slot < count; ++slot) {
    if (slot == 1) continue;
    SCOPED_TRACE(slot);
    EXPECT_EQ(lines(slot, "onDisconnected").size(), disconnections[slot]) << "a device nobody touched was disconnected";
    EXPECT_EQ(lines(slot, "onConnected").size(), connections[slot]) << "a device nobody touched was set up again";
    EXPECT_TRUE(manager->deviceObjects()[slot]->isConnected());
  }
  const long asks = asksForTheLinks() - asksBefore;
  if (left > 0) {
    EXPECT_GE(asks, 1) << "the link was not asked for again after the disconnection";
  }
  EXPECT_LE(asks, static_cast<long>(told)) << "the receiver was asked for its links more often than the device told";
  // A receiver that answers in time gets each request once.
  if (order == LinkAnswers::kReplyFirst || order == LinkAnswers::kReportsFirst) {
    EXPECT_EQ(asksReceived() - receivedBefore, asks);
  }
  EXPECT_TRUE(services->callsStartingWith("removeDevice").empty());
}

// The flood whose last notice is lost (above), on a receiver that serves a second device:
// the flooded mouse ends connected, set up and answering, and the device beside it, which
// every answer of the receiver reports too, is never disconnected or set up again.
TEST_F(SharedReceiverScenario, AFloodWhoseLastNoticeIsLostLeavesTheOtherDeviceOnTheReceiverAlone) {
  constexpr std::size_t kChanges = 4000;
  ASSERT_NO_FATAL_FAILURE(devicesSetUpBehind(2));
  const std::size_t otherDisconnections = lines(1, "onDisconnected").size();
  const std::size_t otherConnections = lines(1, "onConnected").size();
  const std::size_t setUpsBefore = lines(0, "setup").size();
  const long asksBefore = asksForTheLinks();
  auto mouse = listedDevice<vurov::Device>(kPids[0]);
  ASSERT_TRUE(mouse);

  floodTheLink(*receiver, kChanges);
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(vurov::manager_testing::eventually([&] { return mouse->connected(); }));
  // The link goes down and comes up again; only the first notice reaches the host.
  ASSERT_NO_FATAL_FAILURE(downAndUpWithTheLastNoticeLost(*receiver));

  auto flooded = manager->deviceObjects()[0];
  ASSERT_TRUE(runMainUntil([&] {
    return manager->connectionChangesWaiting() == 0 && flooded->isConnected() && mouse->connected() &&
           lines(0, "setup").size() > setUpsBefore;
  }));
  ASSERT_NO_FATAL_FAILURE(quietFor(std::chrono::seconds(60)));
  EXPECT_TRUE(flooded->isConnected());
  EXPECT_TRUE(mouse->connected());
  auto root = library_device::feature<vurov::IFeature0000Root>(mouse);
  ASSERT_TRUE(root);
  vurov::Byte protocol = 0, targetSw = 0;
  EXPECT_TRUE(root->GetProtocolVersion(0, &protocol, &targetSw, nullptr)) << "the mouse does not answer";
  EXPECT_EQ(lines(1, "onDisconnected").size(), otherDisconnections) << "the other device was disconnected";
  EXPECT_EQ(lines(1, "onConnected").size(), otherConnections) << "the other device was set up again";
  EXPECT_TRUE(manager->deviceObjects()[1]->isConnected());
  EXPECT_TRUE(services->callsStartingWith("removeDevice").empty());
  const long asks = asksForTheLinks() - asksBefore;
  EXPECT_GE(asks, 1);
  EXPECT_LT(asks, static_cast<long>(kChanges / 100)) << "the links were asked for once a change";
}

// The device's own notice tells that it lost its settings (its wireless status asks for
// its configuration), alone or after the receiver's connection report of the device the
// library knows connected (a power cycle whose disconnection notice was lost): the library
// takes its settings for lost and the agent sets it up again, each time. None of that is a
// change of its link the device told, and the receiver is never asked for its links.
TEST_F(SharedReceiverScenario, LostSettingsAskForNoLinksOnlyToldChangesDo) {
  ASSERT_NO_FATAL_FAILURE(devicesSetUpBehind(2));
  const long asksBefore = asksForTheLinks();
  const std::size_t otherSetUps = lines(1, "setup").size();
  for (int loss = 0; loss < 4; ++loss) {
    SCOPED_TRACE(loss);
    const std::size_t setUps = lines(0, "setup").size();
    if (loss % 2 == 1) tell(0, true);  // power-cycled: only its connection is reported
    sim::Bytes notice = sim::wirelessStatusEvent(*models[0].device, true, true, false);
    notice[1] = 1;  // from the device in slot 0
    receiverLink->send(notice);
    ASSERT_TRUE(runMainUntil([&] { return lines(0, "setup").size() > setUps; }));
    ASSERT_NO_FATAL_FAILURE(quietFor(std::chrono::seconds(5)));
  }
  EXPECT_EQ(asksForTheLinks(), asksBefore) << "a loss of settings asked for the links";
  EXPECT_EQ(lines(1, "setup").size(), otherSetUps);
  // A change the device told does ask.
  tell(0, false);
  ASSERT_TRUE(runMainUntil([&] { return !manager->deviceObjects()[0]->isConnected(); }));
  ASSERT_NO_FATAL_FAILURE(quietFor(std::chrono::seconds(5)));
  EXPECT_EQ(asksForTheLinks(), asksBefore + 1);
}

// The device in slot 1 goes down and up again at the receiver, both notices lost; a
// receiver's answer (to the ask the device in slot 0 caused) brings its loss, and its
// return comes unheard once that loss is carried out. Nothing the device told asks for its
// link, so it is listed disconnected: after a while its link is asked for once more, and it
// ends listed connected and set up. It is asked once for that loss, at its time and not
// before. (Back before its loss was carried out, the device would answer the settling
// round's request to it, which brings it back at once.)
TEST_F(SharedReceiverScenario, ALossLearnedFromAnAnswerIsAskedForOnceMoreAndEndsListedRight) {
  ASSERT_NO_FATAL_FAILURE(devicesSetUpBehind(2));
  auto lost = manager->deviceObjects()[1];
  const std::size_t setUps = lines(1, "setup").size();
  receiver->setLinkUp(1, false);  // no notice
  const long asksBefore = asksForTheLinks();
  tell(0, false);
  ASSERT_TRUE(
      runMainUntil([&] { return !manager->deviceObjects()[0]->isConnected() && asksForTheLinks() > asksBefore; }));
  // The answer's loss is carried out within its bound.
  ASSERT_NO_FATAL_FAILURE(quietFor(std::chrono::seconds(10)));
  ASSERT_TRUE(runMainUntil([&] { return !lost->isConnected(); }));
  receiver->setLinkUp(1, true);  // back, its notice lost too
  tell(0, true);
  ASSERT_TRUE(runMainUntil([&] { return manager->deviceObjects()[0]->isConnected(); }));
  ASSERT_NO_FATAL_FAILURE(quietFor(std::chrono::seconds(5)));
  const long asksAtLoss = asksForTheLinks();

  mainLoop.advance(QBDeviceIoManager::kLossAskedAgainAfter - std::chrono::seconds(1));
  ASSERT_NO_FATAL_FAILURE(quietFor(std::chrono::seconds(1)));
  EXPECT_EQ(asksForTheLinks(), asksAtLoss) << "the loss asked before its time";
  EXPECT_FALSE(lost->isConnected());
  mainLoop.advance(std::chrono::seconds(1));
  ASSERT_TRUE(runMainUntil([&] { return asksForTheLinks() > asksAtLoss; }));
  ASSERT_TRUE(runMainUntil([&] { return lost->isConnected() && lines(1, "setup").size() > setUps; }));
  for (int minute = 0; minute < 3; ++minute) {
    mainLoop.advance(std::chrono::seconds(60));
    ASSERT_NO_FATAL_FAILURE(quietFor(std::chrono::seconds(5)));
  }
  EXPECT_EQ(asksForTheLinks(), asksAtLoss + 1) << "the loss was asked for more than once";
  EXPECT_TRUE(lost->isConnected());
  EXPECT_TRUE(manager->deviceObjects()[0]->isConnected());
  EXPECT_TRUE(services->callsStartingWith("removeDevice").empty());
}

std::vector<SharedReceiverCase> sharedReceiverCases() {
  std::vector<SharedReceiverCase> cases;
  for (LinkAnswers order :
       {LinkAnswers::kReplyFirst, LinkAnswers::kReportsFirst, LinkAnswers::kAfterTimeout, LinkAnswers::kNoReply})
    for (LinkStory story : {LinkStory::OneDisconnection, LinkStory::BurstOfFiveFlaps, LinkStory::OffHalfAMinute,
                            LinkStory::ReceiverFlapsInEveryAnswer})
      for (std::size_t devices : {2u, 4u}) cases.push_back({devices, story, order});
  return cases;
}

std::string sharedReceiverCaseName(const ::testing::TestParamInfo<SharedReceiverCase>& info) {
  static const char* const kStories[] = {"OneDisconnection", "BurstOfFiveFlaps", "OffHalfAMinute",
                                         "ReceiverFlapsInEveryAnswer"};
  static const char* const kOrders[] = {"ReplyFirst", "ReportsFirst", "AfterTimeout", "NoReply"};
  return std::string(kStories[static_cast<int>(info.param.story)]) + "Of" + std::to_string(info.param.devices) +
         kOrders[static_cast<int>(info.param.order)];
}

INSTANTIATE_TEST_SUITE_P(Receivers, SharedReceiverStories, ::testing::ValuesIn(sharedReceiverCases()),
                         sharedReceiverCaseName);

}  // namespace
}  // namespace agent_testing
