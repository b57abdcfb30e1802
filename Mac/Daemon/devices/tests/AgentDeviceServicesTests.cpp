// The agent services the composition makes and hands to the device objects through the
// device manager's wiring: each object holds them, so a report an object makes after the
// manager has been detached and let go still reaches a live services object, which tells no
// one; while the manager is attached the calls reach the application's device events.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Mac/Daemon/devices/AgentDeviceManager.h"
#include "Mac/Daemon/devices/AgentDeviceManagerAccess.h"
#include "Mac/Daemon/devices/AgentDeviceServices.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "Mac/Daemon/devices/QBDeviceFileVaultManager.h"
#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"

namespace agent_testing {
namespace {

// The application's device events, each call journalled as one line.
class RecordingDeviceEvents : public agent::AgentDeviceEvents {
 public:
  std::vector<std::string> calls;

  void addDevice(DeviceObject& device) override { record("addDevice", device.productId()); }
  void removeDevice(DeviceObject& device) override { record("removeDevice", device.productId()); }
  void updateConnectionStateConn(DeviceObject& device, bool connected) override {
    record(connected ? "connected" : "disconnected", device.productId());
  }
  void updateDeviceUnresponsive(DeviceObject& device, bool) override { record("unresponsive", device.productId()); }
  void updateDeviceCapabilitiesAddRemove(DeviceObject& device, std::uint64_t, std::uint64_t) override {
    record("capabilities", device.productId());
  }
  void updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(std::uint32_t pid, std::uint32_t,
                                                                                std::uint32_t, std::uint32_t,
                                                                                const std::string&) override {
    record("identity", pid);
  }
  void batteryChanged(DeviceObject& device) override { record("battery", device.productId()); }
  void processReceiver(const plist::Dictionary& receiver) override {
    record("processReceiver", static_cast<std::uint32_t>(receiver.getInteger("pid")));
  }
  void checkIfUserIsVerified() override { calls.push_back("checkIfUserIsVerified"); }
  void maybeShowRestartRequiredNotificationDriverMissing(std::uint32_t pid, bool) override {
    record("restartRequired", pid);
  }
  void postDaemonNotification(std::int64_t type, std::uint32_t pid, std::uint32_t, std::uint32_t,
                              const plist::Dictionary*) override {
    record(("notification " + std::to_string(type)).c_str(), pid);
  }

 private:
  void record(const char* what, std::uint32_t id) {
    char line[64];
    std::snprintf(line, sizeof line, "%s 0x%04x", what, id);
    calls.push_back(line);
  }
};

class AgentDeviceServicesScenario : public AgentDeviceRig {
 protected:
  AgentDeviceServicesScenario() : AgentDeviceRig("agent-device-services") {}

  void SetUp() override {
    AgentDeviceRig::SetUp();
    agentServices = deviceServices;
    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.test", dataDir + "/defaults");
    devices = std::make_unique<AgentDeviceManager>(managerConfiguration(*userDefaults), deviceServices);
  }
  void TearDown() override {
    devices.reset();
    AgentDeviceRig::TearDown();
  }

  // Attaches the manager and a USB mouse; the device object once the events have heard of it.
  QBDravikDevice::Pointer attachedDevice() {
    devices->attach(events);
    Model model = makeModel(0x4082);
    attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
    if (!runMainUntil([&] { return !liveObjects->all().empty() && announced(); })) return nullptr;
    return liveObjects->all().front();
  }
  bool announced() const {
    for (const auto& call : events.calls)
      if (call == "addDevice 0x4082") return true;
    return false;
  }

  RecordingDeviceEvents events;
  std::shared_ptr<QBDeviceFileVaultManager> fileVault = std::make_shared<QBDeviceFileVaultManager>(agent_testing::noTranslations());
  std::shared_ptr<AgentDeviceServices> deviceServices = std::make_shared<AgentDeviceServices>(fileVault);
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  std::unique_ptr<AgentDeviceManager> devices;
};

// A device that arrives tells the disk-encryption notice the services were handed why its
// check runs next; the settings interface's request for the notice reaches the same one.
TEST_F(AgentDeviceServicesScenario, AnArrivalSetsTheStateOfTheHandedDiskEncryptionNotice) {
  ASSERT_EQ(fileVault->state(), QBDeviceFileVaultManager::kStateNone);
  ASSERT_TRUE(attachedDevice());
  EXPECT_EQ(fileVault->state(), QBDeviceFileVaultManager::kStateDeviceArrival);
  devices->fileVaultSetState(QBDeviceFileVaultManager::kStateSoftwareUpdated);
  EXPECT_EQ(fileVault->state(), QBDeviceFileVaultManager::kStateSoftwareUpdated);
}

TEST_F(AgentDeviceServicesScenario, AReportHeldPastTheManagersEndReachesLiveServicesThatTellNoOne) {
  auto object = attachedDevice();
  ASSERT_TRUE(object);
  // What a feature implementation reports to while the manager ends: its device's sink.
  FeatureReportSink& reports = object->agentReports();
  std::weak_ptr<AgentDeviceServices> watched = deviceServices;
  // The composition lets go of its own reference as it ends; the manager is detached and
  // goes, as when the agent stops.
  deviceServices.reset();
  agentServices.reset();
  devices->detach();
  devices.reset();
  ASSERT_FALSE(watched.expired()) << "the device object holds its services";
  events.calls.clear();

  reports.postDaemonNotificationPidUnitIdExtendedModelIdData(7, object->modelId(), object->unitId(),
                                                             object->extendedModelId(), plist::Dictionary{{"k", 1}});
  object->agentServices().updateConnectionStateConn(*object, 0);
  EXPECT_FALSE(object->agentServices().isDeveloperMode());
  EXPECT_TRUE(events.calls.empty()) << events.calls.front();

  // The services end with the last device object that holds them.
  object.reset();
  EXPECT_TRUE(runMainUntil([&] { return watched.expired(); }));
}

// A device that is not connected, while no other is, still has an object of the manager's
// to be asked through (made on its stored settings with the manager's wiring): a restore of
// its plug-in assignments from the settings window reaches it.
TEST_F(AgentDeviceServicesScenario, ADeviceNotConnectedWhileNoneIsIsAskedThroughAnObjectOfTheManagers) {
  devices->attach(events);
  ASSERT_TRUE(liveObjects->all().empty());
  auto object = devices->dravikDeviceFromModelIdUnitId(0x4082, 0x1A2B3C4D);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->modelId(), 0x4082u);
  object->restorePluginAssignmentsToDefault("b230b36c-c624-40e3-a120-5486fdf4df0e", "/opt/corvane-paint/bin/paint");
}

// Two device managers of one process each answer from their own live objects: the other
// manager has no object for the device the first one made an object for.
TEST_F(AgentDeviceServicesScenario, AnotherManagerOfTheProcessDoesNotSeeTheFirstOnesDevices) {
  const auto object = attachedDevice();
  ASSERT_TRUE(object);
  const std::uint32_t model = object->modelId(), unit = object->unitId();
  // A second manager as the composition would make it: wired with live objects of its own.
  liveObjects = std::make_shared<LiveDeviceObjects>();
  const auto otherServices = std::make_shared<AgentDeviceServices>(fileVault);
  agentServices = otherServices;
  AgentDeviceManager other(managerConfiguration(*userDefaults), otherServices);

  const auto mine = devices->dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(model, unit, 0, true);
  ASSERT_TRUE(mine);
  EXPECT_TRUE(mine->isConnected());
  EXPECT_EQ(other.dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(model, unit, 0, true), nullptr);
  // Asked for the device with a temporary object allowed, the other manager makes one of
  // its own, with nothing behind it.
  const auto temporary = other.dravikDeviceFromModelIdUnitId(model, unit);
  ASSERT_TRUE(temporary);
  EXPECT_FALSE(temporary->isConnected());
  EXPECT_NE(temporary->devicePath(), mine->devicePath());
}

// What asks the live objects from beside the device objects (the store's device factory,
// the plug-in host's and the browser plug-ins' lookup by model and unit, the actions'
// context) sees the devices of the live objects it is handed: the manager's device is found
// through the manager's set and through no other set of the process.
TEST_F(AgentDeviceServicesScenario, ReadersHandedAnotherManagersLiveObjectsDoNotSeeTheDevice) {
  const auto object = attachedDevice();
  ASSERT_TRUE(object);
  ASSERT_TRUE(object->implementationsMade());
  const std::uint32_t model = object->modelId(), unit = object->unitId();
  const auto others = std::make_shared<LiveDeviceObjects>();
  // One temporary object of the other set's own, so that its lookup has a wiring to ask.
  auto otherExtras = objectExtras();
  otherExtras.liveObjects = others;
  const auto stranger = QBDravikDevice::initWithPidUnitId(0x2B36A, 0x0C0FFEE1, testWiring(settingsStore(), otherExtras));
  QBDravikDevice::addDravikDeviceToGlobalInstances(stranger);

  const struct {
    const char* what;
    std::shared_ptr<LiveDeviceObjects> handed;
    bool sees;
  } rows[] = {{"handed the manager's live objects", liveObjects, true},
              {"handed another manager's live objects", others, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QBDeviceFactory factory(row.handed);
    EXPECT_EQ(factory.defaultSettingsKnown(model, unit), row.sees);
    EXPECT_EQ(factory.defaultSettingsByPid(model, unit, nullptr).has_value(), row.sees);
    const auto found = QBDravikDevice::dravikDeviceFromModelIdUnitId(model, unit, *row.handed);
    ASSERT_TRUE(found);
    EXPECT_EQ(found == object, row.sees);
    EXPECT_EQ(found->isConnected(), row.sees);
    // The device object itself asks its own manager's set.
    EXPECT_EQ(&object->liveObjects() == row.handed.get(), row.sees);
  }
  QBDravikDevice::removeDravikDeviceFromGlobalInstances(stranger.get());
  EXPECT_THROW(QBDeviceFactory(nullptr), std::invalid_argument);
}

TEST_F(AgentDeviceServicesScenario, CallsReachTheEventsOnlyWhileTheManagerIsAttached) {
  const plist::Dictionary receiver{{"pid", 0xC52B}};
  deviceServices->processReceiver(receiver);
  EXPECT_TRUE(events.calls.empty());

  auto object = attachedDevice();
  ASSERT_TRUE(object);
  events.calls.clear();
  deviceServices->processReceiver(receiver);
  object->agentServices().postDaemonNotificationPidUnitIdExtendedModelIdData(
      7, object->modelId(), object->unitId(), object->extendedModelId(), plist::Dictionary{});
  EXPECT_EQ(events.calls, (std::vector<std::string>{"processReceiver 0xc52b", "notification 7 0x24082"}));

  devices->detach();
  events.calls.clear();
  deviceServices->processReceiver(receiver);
  EXPECT_TRUE(events.calls.empty());
}

TEST_F(AgentDeviceServicesScenario, TheManagerConnectsOnlyTheServicesItsObjectsAreWiredTo) {
  const struct {
    const char* what;
    std::shared_ptr<AgentDeviceServices> services;
  } cases[] = {
      {"none", nullptr},
      {"others than the wiring's", std::make_shared<AgentDeviceServices>(fileVault)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(AgentDeviceManager(QBDeviceIoManager::Configuration(wiring(), *userDefaults), c.services), std::invalid_argument);
  }
}

}  // namespace
}  // namespace agent_testing
