// The agent's device layer behind its settings-interface server on a private bus, with a
// simulated device through the library: a device's arrival and setup, a settings change
// over the bus setting the device up again with the new values, a profile added with
// profiles off announced to a bus client, and the device's removal.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <future>
#include <mutex>

#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/app/DaemonAccessServer.h"
#include "Mac/Daemon/app/QBDaemonAPI.h"
#include "Mac/Daemon/app/tests/RecordingNeighbours.h"
#include "Mac/Daemon/devices/AgentDeviceManager.h"
#include "Mac/Daemon/devices/AgentDeviceServices.h"
#include "Mac/Daemon/devices/QBDeviceFileVaultManager.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Mac/Daemon/devices/tests/RecordingImplementation.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/SenderCheck.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Simulator/BatteryFeatures.h"
#include "testing/Patience.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"

namespace agent_testing {
namespace {

// The model id that the rig's firmware information gives product 0x4082. Bus calls and
// notifications carry this id, while the recorded setup lines carry the product id.
constexpr std::uint32_t kModel = 0x24082;
// Has to be the unit id the simulated device reports, or settings stored under it would not reach
// the device.
constexpr std::uint32_t kUnit = 0x0A1B2C3D;

// Puts the agent's side and a client's side on one private bus. The test thread runs the main
// loop, which serves the device layer, the server and the client's notification observer; blocking
// client calls go to a second thread.
class AgentBusScenario : public AgentDeviceRig {
 protected:
  AgentBusScenario() : AgentDeviceRig("agent-bus") {}

  void SetUp() override {
    // Leaves before the rig is set up, with bus still null; TearDown runs even so and uses that to
    // tell.
    if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    AgentDeviceRig::SetUp();
    // Must come before a device is attached, since device objects make their implementations from
    // these classes.
    RecordingImplementation::registerClass(featureClasses);
    bus = std::make_unique<ipc::testing::PrivateBus>();
    ipc::DBusNotificationCenter::Options options;
    options.address = bus->address();
    notifications = std::make_unique<ipc::DBusNotificationCenter>(options);
    // A centre of its own for the client, so that what it hears has travelled over the bus.
    clientNotifications = std::make_unique<ipc::DBusNotificationCenter>(options);
    connection = sdbus::createSessionBusConnectionWithAddress(bus->address());
    driver = std::make_unique<ipc::BusDriver>(*connection, mainLoop, [](const std::string&) {});
    connection->requestName(agent::kDaemonBusName);
    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.tarsel", dataDir + "/defaults");

    deviceServices = std::make_shared<AgentDeviceServices>(
        std::make_shared<QBDeviceFileVaultManager>(agent_testing::noTranslations()));
    // The rig's wiring() hands out agentServices, so this must be set before
    // managerConfiguration() is called. The manager throws std::invalid_argument when its services
    // are not the ones its objects are wired to.
    agentServices = deviceServices;
    devices = std::make_unique<AgentDeviceManager>(managerConfiguration(*userDefaults), deviceServices);

    agent::QBDaemonAPI::Context context(mainLoop, *notifications, settingsStore(), *userDefaults, *devices, events,
                                        agent::testing::recordingNeighbours(journalLines));
    // Keeps hold of the plug-in host given to the API, so that a test can change its answers
    // later.
    plugins = std::static_pointer_cast<agent::testing::RecordingPlugins>(context.neighbours.plugins.shared());
    context.bundleVersion = "1.0";
    context.applicationSupportFolder = dataDir + "/support";
    context.resourcesFolder = dataDir + "/resources";
    context.homeFolder = dataDir;
    context.osVersionLegacy = "120";
    api = std::make_unique<agent::QBDaemonAPI>(context);
    server = std::make_unique<agent::DaemonAccessServer>(
        *api, *connection, ::geteuid(), std::make_unique<ipc::BusSenderCheck>(*connection, [this] { driver->refresh(); }),
        [this] { driver->refresh(); });
    server->install();
    driver->refresh();

    // The callback runs on the main loop, which the test thread drives, so deviceNotifications
    // needs no lock.
    clientNotifications->addObserver(agent::kNotificationDeviceNotification, mainLoop,
                                     [this](const ipc::Notification& notification) {
                                       deviceNotifications.push_back(notification.userInfo);
                                     });
    // Counts removals inside the process, apart from what the bus client hears.
    removedObserver = featureServices->deviceNotifications().addObserver(
        kDeviceRemovedNotification,
        [this](const std::string&, QBDravikDevice*, const plist::Dictionary&) { ++removedNotices; });
  }

  // Takes things down from user to used: the server works on the API and the connection, the API
  // on the device manager and the notification centre, and the driver on the connection. The rig
  // goes last, as it ends the remaining device objects.
  void TearDown() override {
    if (!bus) return;
    // The observer captures this fixture, so it must not outlive it in the centre.
    featureServices->deviceNotifications().removeObserver(removedObserver);
    server.reset();
    api.reset();  // lets the device layer go
    devices.reset();
    driver.reset();
    connection.reset();
    clientNotifications.reset();
    notifications.reset();
    AgentDeviceRig::TearDown();
  }

  // Calls the server from a client thread while the main loop serves it.
  template <class Call>
  void callOverTheBus(Call call) {
    // The client's call blocks until the server replies, and the server runs on the main loop.
    // Made on the test thread, it would wait for a loop that nobody runs.
    auto done = std::async(std::launch::async, [this, call] {
      ipc::DaemonAccessClient client(bus->address());
      call(client);
    });
    // A wait of zero seconds only polls the future, so the loop keeps turning between looks.
    ASSERT_TRUE(runMainUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // Rethrows on the test thread what the client call threw.
    done.get();
  }

  // The battery as the device list shows it over the bus: percentage, level of the
  // number of levels, charging.
  std::string listedBattery() {
    // Filled on the client thread and read only after callOverTheBus has joined the result.
    std::vector<plist::Dictionary> list;
    callOverTheBus([&list](ipc::DaemonAccessClient& client) { list = client.getDeviceInfoList(); });
    // Stays empty while no listed device has a battery state; with several, the last one wins. A
    // charging device at 20 percent reads "20% 1/4 charging".
    std::string seen;
    for (const auto& info : list)
      if (const plist::Dictionary* state = info.getDict("batteryState"))
        seen = std::to_string(state->getInteger("percentage")) + "% " + std::to_string(state->getInteger("level")) +
               "/" + std::to_string(state->getInteger("numberOfLevels")) + (state->getBool("charging") ? " charging" : "");
    return seen;
  }
  // Asks again while the main loop takes the device's reports in (bounded); the last answer.
  std::string waitForListed(const std::string& expected) {
    std::string seen = listedBattery();
    for (const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
         seen != expected && std::chrono::steady_clock::now() < until;) {
      // Sleeps only when the loop had nothing to run, so waiting reports are taken in without
      // delay.
      if (mainLoop.runOnce() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      seen = listedBattery();
    }
    return seen;
  }

  // The newest setup line, or an empty string before the first. In "0x4082 setup 2 7", 2 is the
  // setup round and 7 the value of the watched setting.
  std::string lastSetup() {
    auto lines = RecordingImplementation::linesStartingWith("0x4082 setup");
    return lines.empty() ? std::string() : lines.back();
  }

  // Made with the fixture, because SetUp hands it to the recording neighbours.
  agent::testing::Journal journalLines = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<agent::testing::RecordingPlugins> plugins;
  // Null after a skipped SetUp, which TearDown checks.
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<ipc::DBusNotificationCenter> notifications;
  std::unique_ptr<ipc::DBusNotificationCenter> clientNotifications;
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<ipc::BusDriver> driver;
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  agent::AgentEvents events;
  std::shared_ptr<AgentDeviceServices> deviceServices;
  std::unique_ptr<AgentDeviceManager> devices;
  std::unique_ptr<agent::QBDaemonAPI> api;
  std::unique_ptr<agent::DaemonAccessServer> server;
  std::vector<plist::Dictionary> deviceNotifications;
  int removedNotices = 0;
  DeviceNotificationCenter::ObserverId removedObserver = 0;
};

TEST_F(AgentBusScenario, DeviceIsSetUpAgainWithSettingsFromTheBusAndAnnouncesProfiles) {
  // No stored settings yet: the arrival makes them from the implementations' defaults.
  Model model = makeModel(0x4082);
  attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  // Round 1 with the default value 1. runMainUntil also waits for running setup passes to end, so
  // the object's implementations can be read next.
  ASSERT_TRUE(runMainUntil([&] { return lastSetup() == "0x4082 setup 1 1"; }));
  ASSERT_EQ(liveObjects->all().size(), 1u);
  auto object = liveObjects->all().front();
  std::vector<int> ids;
  for (const auto& implementation : object->featureImplementations()) ids.push_back(implementation->featureID());
  EXPECT_EQ(ids, (std::vector<int>{0x0003, RecordingImplementation::kFeatureID}));
  // One connection gives one onConnected, however many passes the setup took.
  EXPECT_EQ(RecordingImplementation::linesStartingWith("0x4082 onConnected").size(), 1u);

  // New values over the bus: the setup round runs again with them.
  callOverTheBus([](ipc::DaemonAccessClient& client) {
    client.setDeviceSettingsUnitIdSettings(kModel, kUnit, {{RecordingImplementation::kWatchedKey, 7}});
  });
  ASSERT_TRUE(runMainUntil([&] { return lastSetup() == "0x4082 setup 2 7"; }));

  // A profile added with profiles off: a bus client hears type 7 {"profilesEnabled": true}.
  deviceNotifications.clear();
  bool added = false;
  callOverTheBus([&added](ipc::DaemonAccessClient& client) {
    client.call(agent::kDaemonAccessInterface, "addProfileForPidUnitIdWithNameWithBundleIdWithAppPath",
                [](sdbus::Message& m) {
                  m << kModel << kUnit << std::string("Editor") << std::string("corvane-editor")
                    << std::string("/usr/bin/corvane-editor");
                },
                [&added](sdbus::Message& m) { m >> added; });
  });
  EXPECT_TRUE(added);
  // The reply and the notification use different connections, so the notification may still be
  // under way when the call has returned.
  ASSERT_TRUE(runMainUntil([&] {
    for (const auto& info : deviceNotifications)
      if (info.getInteger("notificationType") == 7) return true;
    return false;
  }));
  // Points into deviceNotifications, which stays valid because the main loop, where entries are
  // added, does not run again before the last use. The wait above has made sure that there is a
  // match.
  const plist::Dictionary* announced = nullptr;
  for (const auto& info : deviceNotifications)
    if (info.getInteger("notificationType") == 7) announced = &info;
  // The field named productId carries the model id 0x24082, not the USB product id 0x4082.
  EXPECT_EQ(announced->getInteger("productId"), kModel);
  EXPECT_EQ(announced->getInteger("unitId"), kUnit);
  ASSERT_TRUE(announced->getDict("data"));
  EXPECT_EQ(*announced->getDict("data"), (plist::Dictionary{{"profilesEnabled", true}}));

  // Unplugged: removed, and no live object is left.
  ASSERT_TRUE(backend.detach("/sim/usb-1"));
  // The object goes only after the main loop has handled the removal, so the list cannot be
  // checked straight after the detach.
  ASSERT_TRUE(runMainUntil([&] { return liveObjects->all().empty(); }));
  EXPECT_EQ(removedNotices, 1);
}

TEST_F(AgentBusScenario, DeviceObjectsAskThePluginHostWhetherItIsInDeveloperMode) {
  // The device objects' services answer from the agent's plug-in host.
  Model model = makeModel(0x4082);
  attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  ASSERT_TRUE(runMainUntil([&] { return lastSetup() == "0x4082 setup 1 1"; }));
  EXPECT_FALSE(deviceServices->isDeveloperMode());
  // Changed after the device is set up: the next answer must follow, so the services have to ask
  // the host on each call and not keep an earlier answer.
  plugins->developerMode = true;
  EXPECT_TRUE(deviceServices->isDeveloperMode());
}

TEST_F(AgentBusScenario, BatteryReadingsReachTheDeviceListAsTheyChange) {
  // Shared by the simulated feature and the test, so a change made here is what the device reports
  // from then on.
  auto battery = std::make_shared<sim::Guarded<sim::Battery>>();
  Model model = makeModel(0x4082, {sim::batteryLevelStatusFeature(battery)});
  sim::SimulatedDevice* simulatedMouse = attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  ASSERT_TRUE(simulatedMouse);

  // A new sim::Battery stands at 50 percent, which the table puts at level 2.
  EXPECT_EQ(waitForListed("50% 2/4"), "50% 2/4");

  battery->change([](sim::Battery& b) { b.level = 20, b.status = 1; });
  // Changing the state alone tells the agent nothing; the event carries the new reading to it.
  simulatedMouse->send(sim::batteryLevelStatusEvent(*model.device, battery->get()));
  EXPECT_EQ(waitForListed("20% 1/4 charging"), "20% 1/4 charging");

  // The level of each reading is the level table's, at the bands' edges.
  for (const auto& [percent, listed] : std::vector<std::pair<std::uint8_t, std::string>>{
           {30, "30% 1/4"}, {8, "8% 0/4"}, {31, "31% 2/4"}, {80, "80% 2/4"}, {81, "81% 3/4"}, {11, "11% 1/4"}}) {
    // The percentage is copied by an init capture because C++17 lambdas cannot capture a
    // structured binding directly. Status 0 ends the charging set above, so the expected texts
    // lack that suffix. The rows pin the edges: 30 is level 1 and 31 level 2, 80 is level 2 and 81
    // level 3.
    battery->change([percent = percent](sim::Battery& b) { b.level = percent, b.status = 0; });
    simulatedMouse->send(sim::batteryLevelStatusEvent(*model.device, battery->get()));
    EXPECT_EQ(waitForListed(listed), listed);
  }
}

// The first record of a device (built from the battery implementation's last reading)
// has the table's level too.
TEST_F(AgentBusScenario, FirstDeviceRecordHasTheTablesBatteryLevel) {
  auto battery = std::make_shared<sim::Guarded<sim::Battery>>();
  // Set before the device is attached and with no event sent afterwards, so 30 percent can come
  // only from the agent's own first reading.
  battery->change([](sim::Battery& b) { b.level = 30; });
  Model model = makeModel(0x4082, {sim::batteryLevelStatusFeature(battery)});
  ASSERT_TRUE(attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device));
  EXPECT_EQ(waitForListed("30% 1/4"), "30% 1/4");
}

// The device manager reports to the agent's events, which the server takes: a bus client
// hears the arrival and the removal of a device as the settings window does.
TEST_F(AgentBusScenario, ADevicesArrivalAndRemovalReachABusClientThroughTheAgentsEvents) {
  // Two views of one arrival: this list is filled inside the process by the agent's events,
  // deviceNotifications by the bus client.
  std::vector<std::int64_t> arrivalsSeenByTheEvents;
  const auto seen = events.deviceArrived.subscribe(
      [&](agent::AgentDeviceEvents::DeviceObject& device) { arrivalsSeenByTheEvents.push_back(device.modelId()); });
  // Matches on the model id as well as the type, so a notice about something else does not end the
  // wait.
  const auto heard = [this](std::int64_t type) {
    for (const auto& info : deviceNotifications)
      if (info.getInteger("notificationType") == type && info.getInteger("productId") == kModel) return true;
    return false;
  };
  Model model = makeModel(0x4082);
  attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  ASSERT_TRUE(runMainUntil([&] { return heard(agent::QBDaemonNotifNewDeviceArrived); }));
  // By the time the client has heard of the arrival, the events must have reported it exactly
  // once.
  EXPECT_EQ(arrivalsSeenByTheEvents, (std::vector<std::int64_t>{kModel}));
  ASSERT_TRUE(backend.detach("/sim/usb-1"));
  ASSERT_TRUE(runMainUntil([&] { return heard(agent::QBDaemonNotifDeviceRemoved); }));
}

}  // namespace
}  // namespace agent_testing
