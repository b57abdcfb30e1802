// The successor's devices through the device library and the simulated devices: which
// devices the agent keeps, the records of the successor's devices, and the hand-over and
// take-back when the successor's list changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <mutex>

#include "Mac/Daemon/features/LibraryDevice.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Mac/Daemon/devices/tests/RecordingAgentServices.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/ipc/tests/ChildProcess.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Simulator/SupportedModels.h"
#include "SuccessorTree.h"

namespace agent_testing {
namespace {

using Strings = std::vector<std::string>;

class SuccessorDevices : public AgentDeviceRig {
 protected:
  SuccessorDevices() : AgentDeviceRig("successor-devices") {}

  void SetUp() override {
    AgentDeviceRig::SetUp();
    agentServices = services;
    tree = std::make_unique<SuccessorTree>(std::filesystem::path(dataDir) / "successor");
    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.test", dataDir + "/defaults");
    userDefaults->set("com.corvane.manager.genericDeviceSupport", true);
  }
  void TearDown() override {
    // The manager lets go of its device objects before the library shuts down, as the
    // agent's device manager does at its end: each object holds its library device, whose
    // write thread the shutdown waits for.
    if (manager) {
      manager->setDelegate(nullptr);
      manager->cancelArrivals();
    }
    velmora.reset();
    manager.reset();
    AgentDeviceRig::TearDown();
  }

  // The successor's manager as the agent's device manager's delegate, then the devices
  // the agent takes at its start.
  void start(ipc::NotificationCenter* center = nullptr) {
    QBDeviceIoManager::Configuration configuration(wiring(), *userDefaults);
    configuration.facade = &facade;
    configuration.persistentDataDirectory = dataDir + "/featurecache";
    configuration.ambrelFile = dataDir + "/DeviceData/Ambrel.plist";
    configuration.updatesFolder = dataDir + "/Updates";
    manager = QBDeviceIoManager::create(configuration);
    followArrivalsOf(manager);
    auto environment = tree->environment(facade);
    environment.deviceIoManager = [this] { return manager.get(); };
    environment.notifications = center ? center : &notifications;
    environment.loop = &mainLoop;
    environment.userDefaults = userDefaults.get();
    environment.installedStateChanged = [this](bool installed) { installedStates.push_back(installed); };
    velmora = std::make_unique<QBVelmoraDeviceManager>(std::move(environment));
    velmora->setupCrossSupportDeviceManager(&cross);
    manager->setDelegate(velmora.get());
    startAsTheAgentDoes();
  }
  // A simulated mouse of the model on its own cable, as the library lists it.
  std::shared_ptr<vurov::IDevice> plugIn(const std::string& path, std::uint32_t model) {
    models.push_back(sim::modelDevice(*sim::supportedModel(model)));
    return attachAndArriveModel(path, std::uint16_t(model), models.back());
  }
  std::shared_ptr<vurov::IDevice> attachAndArriveModel(const std::string& path, std::uint16_t pid,
                                                       const sim::ModelDevice& made) {
    attach(sim::usbDevice(path, pid), made.device);
    char arrival[32];
    std::snprintf(arrival, sizeof arrival, "arrival 0x%04x", pid);
    if (!journal->waitFor(arrival)) return nullptr;
    return listedDevice(pid);
  }
  Strings objectModels() {
    Strings out;
    for (const auto& object : manager->deviceObjects()) {
      char text[16];
      std::snprintf(text, sizeof text, "%X", object->modelId());
      out.push_back(text);
    }
    return out;
  }
  bool objectsAre(const Strings& expected) {
    return runMainUntil([&] { return objectModels() == expected; });
  }
  // The one record of the window's list of the successor's devices: B034's, disconnected
  // here, with the bus type and connected flag given.
  plist::Dictionary onlyB034Record(std::int64_t busType, bool connected) {
    const plist::Array records = velmora->devicesInVelmoraList();
    EXPECT_EQ(records.size(), 1u);
    if (records.empty() || !records[0].asDict()) return {};
    const plist::Dictionary record = *records[0].asDict();
    EXPECT_EQ(record.getInteger("productId"), 0xB034);
    EXPECT_EQ(record.getInteger("connectionState"), 2);
    EXPECT_TRUE(record.getBool("isVelmoraSupport"));
    EXPECT_EQ(record.getInteger("busType"), busType);
    EXPECT_EQ(record.getBool("isVelmoraConnected"), connected);
    return record;
  }
  std::vector<std::string> postedNames() {
    std::vector<std::string> names;
    for (const auto& n : notifications.posted()) names.push_back(n.name);
    return names;
  }

  std::shared_ptr<RecordingAgentServices> services = std::make_shared<RecordingAgentServices>();
  std::unique_ptr<SuccessorTree> tree;
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  ipc::InProcessNotificationCenter notifications;
  QBVelmoraCrossSupportedDevicesManager cross{std::filesystem::path(dataDir) / "successor/CorvVelmora"};
  std::shared_ptr<QBDeviceIoManager> manager;
  std::unique_ptr<QBVelmoraDeviceManager> velmora;
  std::vector<sim::ModelDevice> models;
  std::vector<bool> installedStates;
};

TEST_F(SuccessorDevices, ListedDeviceIsLeftToTheSuccessorAndListedForTheWindow) {
  tree->install();
  tree->list(R"(["B034"])");
  start();
  auto b034 = plugIn("/sim/usb-1", 0xB034);
  auto b035 = plugIn("/sim/usb-2", 0xB035);
  ASSERT_TRUE(b034 && b035);
  EXPECT_TRUE(velmora->isDeviceInVelmoraList(b034));
  EXPECT_FALSE(velmora->isDeviceInVelmoraList(b035));
  ASSERT_TRUE(objectsAre({"B035"}));
  // The window hears of the successor's device with its flag.
  EXPECT_FALSE(services->callsStartingWith("notification 1 0xb034").empty());
  EXPECT_EQ(velmora->devicesInBrivel(facade.devices()), (std::vector<std::shared_ptr<vurov::IDevice>>{b035}));

  const plist::Dictionary record = onlyB034Record(3, true);
  EXPECT_EQ(record.getInteger("deviceType"), sim::kDeviceTypeMouse);
  EXPECT_EQ(record.getString("deviceAddress"), "/sim/usb-1");
  EXPECT_TRUE(velmora->isVelmoraSoftwareInstalled());
}

// The record of a successor's device behind a receiver: its bus type follows the
// receiver's pairing method (2 for the older receivers), its connected flag the link.
struct ReceiverRow {
  std::uint16_t receiverPid;
  unsigned slots;
  bool linkUp;
  std::int64_t busType;
};
void PrintTo(const ReceiverRow& row, std::ostream* out) {
  *out << "receiver 0x" << std::hex << row.receiverPid << (row.linkUp ? ", link up" : ", link down");
}

class SuccessorDevicesBehindAReceiver : public SuccessorDevices, public ::testing::WithParamInterface<ReceiverRow> {};

TEST_P(SuccessorDevicesBehindAReceiver, RecordCarriesBusTypeAndConnectedFlag) {
  const ReceiverRow row = GetParam();
  tree->install();
  tree->list(R"(["B034"])");
  start();
  models.push_back(sim::modelDevice(*sim::supportedModel(0xB034)));
  auto paired = pairedDevice(0xB034, "Sim Receiver Mouse", models.back().device);
  paired.linkUp = row.linkUp;
  auto receiver = std::make_shared<sim::SimulatedReceiver>(row.slots);
  receiver->pair(0, paired);
  receiverLink = sim::SimulatedReceiverLink::attach(backend, sim::receiverInfo("sim:receiver", row.receiverPid),
                                                    simLoop, receiver);
  ASSERT_TRUE(receiverLink);
  ASSERT_TRUE(journal->waitFor("arrival 0xb034"));
  auto mouse = listedDevice(0xB034);
  ASSERT_TRUE(mouse);
  ASSERT_TRUE(runMainUntil([&] { return library_device::connected(mouse) == row.linkUp; }));
  EXPECT_TRUE(velmora->isDeviceInVelmoraList(mouse));

  onlyB034Record(row.busType, row.linkUp);
  EXPECT_TRUE(objectModels().empty());
}

INSTANTIATE_TEST_SUITE_P(Receivers, SuccessorDevicesBehindAReceiver,
                         ::testing::Values(ReceiverRow{0xC52B, 6, true, 2}, ReceiverRow{0xC52B, 6, false, 2},
                                           ReceiverRow{0xC534, 2, true, 4}, ReceiverRow{0xC534, 2, false, 4}));

TEST_F(SuccessorDevices, WithoutTheSuccessorEveryDeviceStays) {
  tree->list(R"(["B034"])");  // no desktop entry names the folder
  start();
  auto b034 = plugIn("/sim/usb-1", 0xB034);
  ASSERT_TRUE(b034);
  EXPECT_FALSE(velmora->isDeviceInVelmoraList(b034));
  ASSERT_TRUE(objectsAre({"B034"}));
  EXPECT_TRUE(velmora->devicesInVelmoraList().empty());
  EXPECT_EQ(velmora->devices().size(), 1u);
  EXPECT_FALSE(velmora->isVelmoraSoftwareInstalled());
}

TEST_F(SuccessorDevices, ListChangesMoveDevicesBothWays) {
  tree->install();
  tree->list(R"(["B034"])");
  start();
  ASSERT_TRUE(plugIn("/sim/usb-1", 0xB034));
  auto b035 = plugIn("/sim/usb-2", 0xB035);
  ASSERT_TRUE(objectsAre({"B035"}));

  // B034 to B035: B034 comes to the agent, B035 leaves it marked as taken over.
  tree->list(R"(["B035"])");
  notifications.post(kVelmoraDevicesUpdatedNotification);
  ASSERT_TRUE(objectsAre({"B034"}));
  mainLoop.runUntilIdle();
  EXPECT_EQ(installedStates, std::vector<bool>{true});
  EXPECT_EQ(postedNames().back(), kVelmoraDevicesDroppedNotification);
  char flag[64];
  std::snprintf(flag, sizeof flag, "Device%ldExtended%ldRemove", long(0xB035),
                long(DeviceUtils::getDeviceExtendedModelId(b035)));
  EXPECT_TRUE(userDefaults->boolForKey(flag, false));

  // And back, by the user's choice: no "Excluded_Devices Dropped" this time.
  tree->list(R"(["B034"])");
  const auto posted = notifications.posted().size();
  notifications.post(kVelmoraDevicesMigrationNotification);
  ASSERT_TRUE(objectsAre({"B035"}));
  mainLoop.runUntilIdle();
  EXPECT_EQ(installedStates, (std::vector<bool>{true, true}));
  EXPECT_EQ(notifications.posted().size(), posted + 1);  // only the migration itself

  // An empty list with no cross-supported devices gives every device back.
  tree->list("[]");
  notifications.post(kVelmoraDevicesUpdatedNotification);
  ASSERT_TRUE(objectsAre({"B035", "B034"}));
  mainLoop.runUntilIdle();
  EXPECT_EQ(installedStates, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(postedNames().back(), kVelmoraDevicesUpdatedNotification);
  EXPECT_FALSE(velmora->velmoraDevices().has_value());
  EXPECT_FALSE(velmora->isVelmoraSoftwareInstalled());
}

TEST_F(SuccessorDevices, ABundleNotFoundIsSoughtAgainOnTimers) {
  tree->list(R"(["B034"])");
  start();
  ASSERT_TRUE(plugIn("/sim/usb-1", 0xB034));
  ASSERT_TRUE(objectsAre({"B034"}));
  notifications.post(kVelmoraDevicesUpdatedNotification);
  mainLoop.runUntilIdle();
  EXPECT_TRUE(velmora->isRescanPending());
  mainLoop.advance(std::chrono::seconds(3));
  tree->install();  // the successor is installed meanwhile
  mainLoop.advance(std::chrono::seconds(1));
  EXPECT_FALSE(velmora->isRescanPending());
  ASSERT_TRUE(objectsAre({}));
  EXPECT_EQ(velmora->velmoraDevices(), Strings{"B034"});
}

TEST_F(SuccessorDevices, ANotificationFromAnotherUserChangesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "starting a process as a second user needs root";
  ipc::testing::PrivateBus bus(ipc::testing::PrivateBus::Users::kEveryone);
  std::mutex mutex;
  std::vector<std::string> logged;
  ipc::DBusNotificationCenter::Options options;
  options.address = bus.address();
  options.log = [&](const std::string& line) {
    std::lock_guard lock(mutex);
    logged.push_back(line);
  };
  ipc::DBusNotificationCenter center(options);
  // The successor's manager observes the centre: it goes before the centre does.
  struct Release {
    std::unique_ptr<QBVelmoraDeviceManager>& manager;
    ~Release() { manager.reset(); }
  } release{velmora};
  const auto refusals = [&] {
    std::lock_guard lock(mutex);
    return std::count_if(logged.begin(), logged.end(),
                         [](const std::string& line) { return line.find("(uid 65534)") != std::string::npos; });
  };
  tree->install();
  tree->list(R"(["B034"])");
  start(&center);
  ASSERT_EQ(velmora->velmoraDevices(), Strings{"B034"});

  tree->list(R"(["B035"])");
  int input[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  const pid_t poster =
      ipc::testing::startChildProcess({CORV_IPC_POSTER, bus.address(), kVelmoraDevicesUpdatedNotification, ""},
                                      uid_t(65534), input[0]);
  ::close(input[0]);
  ASSERT_GT(poster, 0);
  ASSERT_TRUE(runMainUntil([&] { return refusals() > 0; }));
  ::close(input[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(poster, &status, 0), poster);
  mainLoop.runUntilIdle();
  EXPECT_EQ(velmora->velmoraDevices(), Strings{"B034"});
  EXPECT_TRUE(installedStates.empty());

  // The same notification from this user's process is taken.
  center.post(kVelmoraDevicesUpdatedNotification);
  ASSERT_TRUE(runMainUntil([&] { return velmora->velmoraDevices() == std::optional<Strings>(Strings{"B035"}); }));
}

}  // namespace
}  // namespace agent_testing
