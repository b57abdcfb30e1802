// Application profiles on devices served through the library: the frontmost application
// chooses the settings the device is set up with; a held stateful action defers the switch
// to its release; devices with plug-in support report a switch to the plug-in host once.

#include <gtest/gtest.h>

#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/QBActionBase.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Mac/Daemon/devices/tests/FakeForegroundSource.h"
#include "Mac/Daemon/devices/tests/RecordingAgentServices.h"
#include "Mac/Daemon/devices/tests/RecordingImplementation.h"

namespace agent_testing {
namespace {

// Runs the device manager on simulated devices while a fake source changes the frontmost
// application, and checks which settings the devices are set up with. A test stores settings if it
// needs them, starts the manager, attaches a model and waits on the main loop until the device is
// there; after that it switches applications. RecordingImplementation writes a line for each
// setup, and the last number in it is the watched setting, which tells a profile from the device
// level. A task runner with an added stateful action holds a switch back, and a counting plug-in
// host collects the reports of switches.
const ForegroundApplication kAppA{"/usr/bin/corvane-app-a", "corvane-app-a", 101};
const ForegroundApplication kAppB{"/usr/bin/corvane-app-b", "corvane-app-b", 102};

// Not being stateless, this action stays among the running ones from its press until it is ended,
// and that is what makes a device put off a profile switch. It posts no input.
class HeldAction : public QBActionBase {
 public:
  static std::string_view className() { return "HeldAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  void executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice*, bool pressed, std::int32_t control) override {
    // Only a press records the control; a release leaves the value as it is.
    if (pressed) ctrlID_ = control;
  }
};
// Registration, start and end of the action must all use this same id.
constexpr std::int32_t kHeldTask = -8101;

// The agent's classes and the test's own, run as the agent runs them, posting nowhere.
const agent_testing::RegistryTasks& testTasks() {
  // Built once, on the first call. Function statics are destroyed in reverse order of
  // construction, so the registry, made before the tasks that are given it, also outlives them.
  static const QBActionRegistry registry = [] {
    QBActionRegistry own = QBActionRegistry::builtIn();
    own.registerActionClassForTask(actionClass<HeldAction>(), kHeldTask);
    return own;
  }();
  static const agent_testing::RegistryTasks tasks(agent_testing::nowhereInjectors(), registry);
  return tasks;
}

class CountingPluginHost : public QBPluginHost {
 public:
  void ApplicationDidGoToForeground(const std::string& path, std::uint32_t pid) override {
    // One entry for each call, in order of arrival, so a report made twice shows up as an extra
    // element.
    reports.push_back(path + " " + std::to_string(pid));
  }
  std::vector<std::string> reports;
};

// Profiles are on, the watched setting is 1 at the device level and `watched` in the profile of
// application A. Pass a value other than 1, or a setup line cannot tell which of the two was used.
plist::Dictionary profileSettings(int watched) {
  plist::Dictionary profile{{"name", "A"}, {"bundleId", kAppA.bundleIdentifier},
                            {"settings", plist::Dictionary{{RecordingImplementation::kWatchedKey, watched}}}};
  return plist::Dictionary{{"profilesEnabled", true},
                           {RecordingImplementation::kWatchedKey, 1},
                           {"profiles", plist::Dictionary{{"profileData", plist::Dictionary{{kAppA.path, profile}}}}}};
}

// SetUp() only puts the fakes in place. The manager is started by each test, because what is
// stored and which application is in front beforehand is part of the case.
class ProfileSwitchScenario : public AgentDeviceRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override { return testTasks().wiring(); }
  ProfileSwitchScenario() : AgentDeviceRig("profile-switch") {}
  void SetUp() override {
    AgentDeviceRig::SetUp();
    agentServices = services;
    pluginHost = plugins;
    foregroundApplications->setSource(source);
    // Registered before a manager exists, so the very first setup of a device is recorded too.
    RecordingImplementation::registerClass(featureClasses);
  }
  void TearDown() override {
    // The manager goes first, while the rig's facade that it was given still stands. The source is
    // detached last, after the foreground watching has stopped.
    manager.reset();
    AgentDeviceRig::TearDown();
    foregroundApplications->stop();
    foregroundApplications->setSource(nullptr);
  }

  void startManager() {
    // Held by the fixture so that the defaults last as long as the manager made with them. They
    // lie in the test's own folder, as does the feature cache.
    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.test", dataDir + "/defaults");
    QBDeviceIoManager::Configuration configuration(wiring(), *userDefaults);
    configuration.facade = &facade;
    configuration.persistentDataDirectory = dataDir + "/featurecache";
    configuration.ambrelFile = dataDir + "/none.plist";
    configuration.updatesFolder = dataDir + "/none";
    manager = QBDeviceIoManager::create(configuration);
    followArrivalsOf(manager);
  }

  // The value of the watched setting in the device's last setup round.
  std::string lastSetup(const char* pid) {
    auto lines = RecordingImplementation::linesStartingWith(std::string(pid) + " setup");
    // Cuts the pid and the blank after it: "0x4082 setup 1 9" becomes "setup 1 9". With no setup
    // recorded yet the result is empty, so a wait on a certain line simply goes on.
    return lines.empty() ? std::string() : lines.back().substr(std::string(pid).size() + 1);
  }

  // The identity has to agree with what store() was given, or the device does not find its
  // settings: pid 0x4082 on transport 2 is stored as 0x24082, pid 0xB023 on transport 6 as
  // 0x6B023, each with the same unit id.
  Model modelWithUnit(uint16_t pid, uint16_t transport, uint32_t unitId) {
    Model model;
    sim::FirmwareIdentity identity = sim::typicalFirmware();
    identity.pid1 = pid;
    identity.transport = transport;
    identity.unitId = unitId;
    model.firmware = std::make_shared<sim::FirmwareInfoState>(identity);
    model.device->addFeature(sim::firmwareInfoFeature(model.firmware));
    return model;
  }

  std::shared_ptr<RecordingAgentServices> services = std::make_shared<RecordingAgentServices>();
  std::shared_ptr<CountingPluginHost> plugins = std::make_shared<CountingPluginHost>();
  std::shared_ptr<FakeForegroundSource> source = std::make_shared<FakeForegroundSource>();
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  std::shared_ptr<QBDeviceIoManager> manager;
};

TEST_F(ProfileSwitchScenario, FrontmostApplicationChoosesTheSettingsAndWaitsForAHeldAction) {
  store(0x24082, 0x0A1B2C3D, profileSettings(9));
  // A is in front before the manager starts, so the first setup has to choose the profile by
  // itself, without a switch to prompt it.
  source->switchTo(kAppA);
  startManager();
  Model model = modelWithUnit(0x4082, 2, 0x0A1B2C3D);
  attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  // The connection's setup already follows the frontmost application.
  ASSERT_TRUE(runMainUntil([&] { return lastSetup("0x4082") == "setup 1 9"; }));
  ASSERT_TRUE(source->started());
  auto object = manager->deviceObjects().front();

  // The first number in a setup line is 1 for the setup at connection and 0 for one caused by a
  // switch. An empty path means that no profile is active.
  struct Step {
    const char* what;
    ForegroundApplication application;
    const char* setup;
    const char* activePath;
  } steps[] = {
      {"B has no profile: the device level", kAppB, "setup 0 1", ""},
      {"back to A: A's profile", kAppA, "setup 0 9", "/usr/bin/corvane-app-a"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // The checks follow at once, without running the main loop: with nothing held, the switch is
    // complete when this call returns.
    source->switchTo(step.application);
    EXPECT_EQ(lastSetup("0x4082"), step.setup);
    EXPECT_EQ(object->currentActiveApplicationPath(), step.activePath);
  }

  // A held stateful action defers the switch until its release.
  ASSERT_TRUE(
      object->taskRunner().executeAction(object->runningActions(), kHeldTask, plist::Value(), 0x52, false, false));
  // Lines are counted instead of compared, since another setup with the same values would leave
  // the last line looking unchanged.
  const size_t setUps = RecordingImplementation::linesStartingWith("0x4082 setup").size();
  source->switchTo(kAppB);
  // Gives a switch that was merely posted to the main loop the chance to run. Without this the
  // unchanged count would prove little.
  mainLoop.runUntilIdle();
  EXPECT_EQ(RecordingImplementation::linesStartingWith("0x4082 setup").size(), setUps);
  EXPECT_TRUE(object->pendingApplicationSwitch());
  // The task and the control must be those of the start, 0x52, for the held action to be found.
  // Its end lets the waiting switch to B go through, which brings the device level's 1.
  object->taskRunner().terminateAction(object->runningActions(), kHeldTask, 0x52);
  ASSERT_TRUE(runMainUntil([&] { return lastSetup("0x4082") == "setup 0 1"; }));
  EXPECT_FALSE(object->pendingApplicationSwitch());
}

// Applications of one program, told apart by their desktop entry ids: each gets the profile
// made for its id, stored under the program (as the settings window stores it) or under
// its desktop entry file; another application of the program gets none of them. The
// program alone decides for an application without an id and for a profile stored
// without one. Choosing never copies a profile.
TEST_F(ProfileSwitchScenario, ApplicationsOfOneProgramGetTheProfilesOfTheirDesktopEntries) {
  const std::string term = "/usr/bin/corvane-term";
  const std::string notes = dataDir + "/applications/org.example.Notes.desktop";
  const std::string sketch = dataDir + "/applications/org.example.Sketch.desktop";
  const std::string legacy = "/usr/bin/corvane-legacy";
  // The watched values 3 to 6 differ from each other and from the device level's 1, so the number
  // in a setup line names the profile that was chosen.
  const auto profile = [](const char* bundleId, int watched) {
    return plist::Dictionary{{"name", bundleId},
                             {"bundleId", bundleId},
                             {"settings", plist::Dictionary{{RecordingImplementation::kWatchedKey, watched}}}};
  };
  // The keys are of two kinds: term and legacy are paths of programs, notes and sketch are paths
  // of desktop entry files whose names carry the id.
  const plist::Dictionary data{{term, profile("org.example.Term", 3)},
                               {notes, profile("org.example.Notes", 4)},
                               {sketch, profile("org.example.Sketch", 5)},
                               {legacy, profile("", 6)}};
  store(0x24082, 0x0A1B2C3D, plist::Dictionary{{"profilesEnabled", true},
                                               {RecordingImplementation::kWatchedKey, 1},
                                               {"profiles", plist::Dictionary{{"profileData", data}}}});
  source->switchTo(ForegroundApplication{term, "org.example.Term", 201});
  startManager();
  Model model = modelWithUnit(0x4082, 2, 0x0A1B2C3D);
  attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  ASSERT_TRUE(runMainUntil([&] { return lastSetup("0x4082") == "setup 1 3"; }));
  auto object = manager->deviceObjects().front();

  // The Other step runs the same program as Term, but the profile under that path carries Term's
  // id, so it does not apply and the device level's 1 is used. An empty id, in the application or
  // in the profile, leaves the path alone to decide. Coming back to Notes from another program at
  // the end shows that earlier choices have no influence.
  struct Step {
    const char* what;
    ForegroundApplication application;
    const char* setup;
    std::string activePath;
  } steps[] = {
      {"Notes: its entry's profile", {term, "org.example.Notes", 202}, "setup 0 4", notes},
      {"Sketch: its own", {term, "org.example.Sketch", 203}, "setup 0 5", sketch},
      {"another application of the program: the device level", {term, "org.example.Other", 204}, "setup 0 1", ""},
      {"the program's own application: the profile under the program", {term, "org.example.Term", 201}, "setup 0 3",
       term},
      {"an application without an id: the program decides", {term, "", 205}, "setup 0 3", term},
      {"a profile stored without an id serves its program", {legacy, "org.example.Legacy", 206}, "setup 0 6", legacy},
      {"back to Notes", {term, "org.example.Notes", 202}, "setup 0 4", notes},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    source->switchTo(step.application);
    EXPECT_EQ(lastSetup("0x4082"), step.setup);
    EXPECT_EQ(object->currentActiveApplicationPath(), step.activePath);
  }
  const auto stored = object->storedSettings();
  ASSERT_TRUE(stored);
  // Stays null if there is no "profiles" dictionary, so the assertion below ends the test before
  // anything is dereferenced.
  const plist::Dictionary* after = stored->getDict("profiles") ? stored->getDict("profiles")->getDict("profileData") : nullptr;
  ASSERT_TRUE(after);
  // Comparing the whole dictionary shows that none of the switches added, dropped or altered an
  // entry.
  EXPECT_EQ(*after, data);
}

TEST_F(ProfileSwitchScenario, AddingAProfileTurnsProfilesOnAndAnnouncesIt) {
  startManager();
  Model model = modelWithUnit(0x4082, 2, 0x0A1B2C3D);
  attach(sim::usbDevice("/sim/usb-1", 0x4082), model.device);
  // Nothing was stored for this device, so the test waits for the device object and not for a
  // setup line with a known value.
  ASSERT_TRUE(runMainUntil([&] { return manager->deviceObjects().size() == 1; }));
  auto object = manager->deviceObjects().front();
  ASSERT_TRUE(object->addProfileWithNameWithBundleIdWithAppPath("A", kAppA.bundleIdentifier, kAppA.path));
  // Exactly one notification is expected. It names the model and the unit id, the latter in
  // lower-case hex without the leading zero: 0x0A1B2C3D is written 0xa1b2c3d.
  EXPECT_EQ(services->callsStartingWith("notification 7"), std::vector<std::string>{"notification 7 0x24082 0xa1b2c3d"});
  ASSERT_EQ(services->notificationData.size(), 1u);
  // The data holds just the switch that was turned on, not the profile that was added.
  EXPECT_EQ(services->notificationData[0], (plist::Dictionary{{"profilesEnabled", true}}));
  EXPECT_TRUE(object->hasProfiles());
  EXPECT_TRUE(object->observingApplications());
  // A second profile under the same path fails unless asked to update it.
  EXPECT_FALSE(object->addProfileWithNameWithBundleIdWithAppPath("A", kAppA.bundleIdentifier, kAppA.path));
  // With this attribute the call that was just refused is accepted for the same path, here under
  // the new name "A2".
  const plist::Dictionary update{{"update", true}};
  EXPECT_TRUE(object->addProfileWithNameWithBundleIdWithAppPathWithIconPathWithAttribs("A2", kAppA.bundleIdentifier,
                                                                                       kAppA.path, "", &update));
  // Removing the last profile stops the watching.
  EXPECT_TRUE(object->removeProfileWithAppPath(kAppA.path));
  // One removal is enough, because the update replaced the entry under this path and did not add a
  // second one.
  EXPECT_FALSE(object->observingApplications());
  EXPECT_FALSE(object->hasProfiles());
}

TEST_F(ProfileSwitchScenario, TwoPluginDevicesReportASwitchOnce) {
  // Model 0x6B023: a mouse whose thumbwheel serves plug-in tasks; two of them.
  store(0x6B023, 0x11, profileSettings(9));
  // The two devices share the model and differ only in the unit id, so each needs settings stored
  // under its own.
  store(0x6B023, 0x22, profileSettings(9));
  startManager();
  Model first = modelWithUnit(0xB023, 6, 0x11);
  Model second = modelWithUnit(0xB023, 6, 0x22);
  attach(sim::usbDevice("/sim/usb-1", 0xB023), first.device);
  attach(sim::usbDevice("/sim/usb-2", 0xB023), second.device);
  // Both devices must be set up before the switches, otherwise the test might see a single report
  // only because one device was not there yet.
  ASSERT_TRUE(runMainUntil([&] {
    return manager->deviceObjects().size() == 2 && RecordingImplementation::linesStartingWith("0xb023 setup").size() >= 2;
  }));
  // Drops whatever was reported while the devices connected, so that only the two switches below
  // are counted.
  plugins->reports.clear();
  source->switchTo(kAppB);
  source->switchTo(kAppA);
  // Two switches give two reports in their order. If each device reported for itself, there would
  // be four.
  EXPECT_EQ(plugins->reports, (std::vector<std::string>{"/usr/bin/corvane-app-b 102", "/usr/bin/corvane-app-a 101"}));
}

}  // namespace
}  // namespace agent_testing
