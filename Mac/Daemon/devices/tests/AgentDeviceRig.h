#pragma once
// The agent's side of a device as the tests build it: the device library over the
// simulated HID back end (SimulatedManagerFixture), a manual main run loop that the test
// thread drives (the main-thread executor posts to it), and a settings store of the test's
// own in a temporary folder, handed to the device objects the rig makes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "CrossPlatform/vurov/tests/SimulatedManagerFixture.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/DeviceObjectWiring.h"
#include "Mac/Daemon/devices/DeviceSetupPasses.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"
#include "Mac/Daemon/devices/tests/DeviceSettingsStore.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/WirelessStatusFeature.h"
#include "testing/PrivateHome.h"
#include "testing/Patience.h"

namespace agent_testing {

class AgentDeviceRig : public vurov::manager_testing::SimulatedManagerFixture {
 protected:
  explicit AgentDeviceRig(std::string folder) : SimulatedManagerFixture(std::move(folder)) {}

  void SetUp() override {
    ASSERT_FALSE(corv::testing::privateHome().empty()) << "no private HOME for the settings files";
    SimulatedManagerFixture::SetUp();
    runloop::RunLoop::setMain(&mainLoop);
    settingsFolder = dataDir + "/settings";
    testStore = makeDeviceSettingsStore(
        dataDir, liveObjects, [this](QBSettingsManager::Configuration& config) { adjustSettingsStore(config); });
  }

  void TearDown() override {
    // Device objects end first: their implementations hold library features.
    for (const auto& object : liveObjects->all()) object->onDeviceRemoved();
    mainLoop.runUntilIdle();
    SimulatedManagerFixture::shutDown();
    mainLoop.runUntilIdle();
    // The store's queued writes go into the test's folder: they end before it is removed.
    testStore.reset();
    SimulatedManagerFixture::TearDown();
    mainLoop.runUntilIdle();
    runloop::RunLoop::setMain(nullptr);
  }

  // Completes the configuration of the rig's store before it is made (by default: nothing).
  virtual void adjustSettingsStore(QBSettingsManager::Configuration&) {}

  // Stores `settings` (top-level keys replace the stored ones) for the model and unit.
  void store(std::uint32_t modelId, std::uint32_t unitId, const plist::Dictionary& settings) const {
    storeDeviceSettings(settingsStore(), modelId, unitId, settings);
  }
  // The store the rig's device objects are handed.
  QBSettingsManager& settingsStore() const { return *testStore; }

  // A device manager the test made over the rig: its arrival passes count as setup passes.
  void followArrivalsOf(const std::shared_ptr<QBDeviceIoManager>& manager) { followedManagers.push_back(manager); }
  // Whether a setup pass of a live device object, or an arrival pass of a followed manager,
  // runs or waits to run.
  bool setupPassUnderWay() const {
    for (const auto& object : liveObjects->all())
      if (const DeviceSetupPasses* passes = object->existingSetupPasses(); passes && passes->pending()) return true;
    for (const auto& followed : followedManagers)
      if (auto manager = followed.lock(); manager && manager->arrivalsPending()) return true;
    return false;
  }

  // Runs the main loop until `done` holds and no device's setup pass is under way (the
  // wait is a safety net only).
  bool runMainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = corv::testing::patience()) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() || setupPassUnderWay()) {
      if (std::chrono::steady_clock::now() > end) {
        if (limit.count() > 0)  // a zero limit is one look, not a wait
          corv::testing::reportGaveUp(setupPassUnderWay()
                                          ? "the main loop's condition, a device's setup pass still under way"
                                          : "the main loop's condition",
                                      {}, limit);
        return false;
      }
      if (mainLoop.runOnce() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // A simulated device model with firmware information (model id 0x24082 for product
  // 0x4082), wireless status and the extra features.
  struct Model {
    std::shared_ptr<sim::VextorDevice> device = std::make_shared<sim::VextorDevice>();
    std::shared_ptr<sim::FirmwareInfoState> firmware;
  };
  static Model makeModel(uint16_t pid, std::initializer_list<sim::VextorFeature> extra = {},
                         bool wirelessStatusHidden = false) {
    Model model;
    sim::FirmwareIdentity identity = sim::typicalFirmware();
    identity.pid1 = pid;
    model.firmware = std::make_shared<sim::FirmwareInfoState>(identity);
    model.device->addFeature(sim::firmwareInfoFeature(model.firmware));
    sim::VextorFeature wireless = sim::wirelessStatusFeature();
    if (wirelessStatusHidden) wireless.type |= 0x40;
    model.device->addFeature(wireless);
    for (const auto& feature : extra) model.device->addFeature(feature);
    return model;
  }

  // Attaches a USB device of `model` and waits for the library's arrival.
  std::shared_ptr<vurov::IDevice> attachAndArrive(const std::string& path, uint16_t pid, const Model& model) {
    attach(sim::usbDevice(path, pid), model.device);
    char arrival[32];
    std::snprintf(arrival, sizeof arrival, "arrival 0x%04x", pid);
    if (!journal->waitFor(arrival)) return nullptr;
    return listedDevice(pid);
  }

  // What the device objects the rig makes are handed beyond the required wires: nothing,
  // unless the test's program links the rooms that wire them in the agent (then the test's
  // fixture answers as the agent wires them).
  virtual agent_testing::TestObjectExtras objectExtras() const { return {}; }
  // The classes the rig's device objects make their implementations from when
  // objectExtras() hands none: the features' built-in classes, and those a test registers.
  QBFeatureImplementationFactory featureClasses{builtInFeatureClasses()};
  // The loop the rig's device objects run on (the services below are made with it), which
  // the test drives; also the process's main loop while the test runs.
  runloop::ManualRunLoop mainLoop;
  // The services the rig's device objects are handed (by default ones that answer as their
  // interfaces do): all of them post to its centre of device notifications.
  std::shared_ptr<QBFeatureServices> featureServices = std::make_shared<agent_testing::TestFeatureServices>(mainLoop);
  std::shared_ptr<QBDeviceAgentServices> agentServices;
  // The watch of the application in front the rig's device objects follow: no source
  // unless the test sets one (then it stops it and takes it away at its end).
  std::shared_ptr<QBForegroundApplicationDetector> foregroundApplications =
      std::make_shared<QBForegroundApplicationDetector>();
  // The wheel services the rig's device objects are handed; none: testWiring's.
  std::shared_ptr<WheelServices> wheelServices;
  // The plug-in host the rig's device objects are handed; none: one without plug-ins.
  std::shared_ptr<QBPluginHost> pluginHost;
  // The live objects the rig's device objects enter and find their siblings in: one set for
  // every wiring the rig makes, as for the objects of one device manager.
  std::shared_ptr<LiveDeviceObjects> liveObjects = std::make_shared<LiveDeviceObjects>();
  // What the device objects the rig makes are handed: the rig's store, services, watch,
  // plug-in host, live objects and feature classes, and objectExtras().
  DeviceObjectWiring wiring() const {
    auto extras = objectExtras();
    if (!extras.featureClasses) extras.featureClasses = &featureClasses;
    if (pluginHost) extras.pluginHost = pluginHost;
    extras.liveObjects = liveObjects;
    return testWiring(settingsStore(), std::move(extras), featureServices, agentServices, foregroundApplications,
                      wheelServices);
  }
  // A device manager's configuration over the rig's library and folders: its objects
  // handed wiring(), support decided by `userDefaults`, no side lists.
  QBDeviceIoManager::Configuration managerConfiguration(defaults::UserDefaults& userDefaults) {
    QBDeviceIoManager::Configuration configuration(wiring(), userDefaults);
    configuration.facade = &facade;
    configuration.persistentDataDirectory = dataDir + "/featurecache";
    configuration.ambrelFile = dataDir + "/none.plist";
    configuration.updatesFolder = dataDir + "/none";
    return configuration;
  }

  std::string settingsFolder;

 private:
  std::unique_ptr<QBSettingsManager> testStore;
  std::vector<std::weak_ptr<QBDeviceIoManager>> followedManagers;
};

}  // namespace agent_testing
