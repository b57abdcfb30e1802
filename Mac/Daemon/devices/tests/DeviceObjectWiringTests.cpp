// What a device object is handed reaches it: the settings store it reads and writes, the
// plug-in host it asks, the agent services it reports to, the watch of the application in
// front it follows, its wheel services, the runner of its tasks and the centre it posts its
// notifications to (its feature services') are the ones of its wiring, never the
// process's; a wiring cannot be made without them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/devices/tests/FakeForegroundSource.h"
#include "Mac/Daemon/devices/tests/NoTaskRunner.h"
#include "Mac/Daemon/devices/tests/RecordingImplementation.h"
#include "Mac/Daemon/devices/tests/SettingsStoreRig.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/tests/BuiltInFeatureTable.h"
#include "Mac/Daemon/features/tests/TestFeatureServices.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/features/tests/TestWheelServices.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

namespace agent_testing {
namespace {

// Test doubles and fresh services go into a wiring, device objects are created from it, and the
// tests then act on the objects and look for the effect in what was handed over. Several tests
// also set up a second notification centre, run loop, class table or set of live objects, and
// check that the effect does not show up there. The fixture holds the store, plug-in host, wheel
// services and live objects that the wirings share, while feature services, agent services and
// watches are made as a test needs them.
constexpr std::uint32_t kUnit = 0x2C;
const std::string kSketcher = "/opt/sketcher/bin/sketcher";

// A plug-in host that records the native plug-ins it is asked to register.
class RecordingPluginHost : public QBPluginHost {
 public:
  void registerNativePluginIfNeeded(const std::string& applicationPath) override {
    registered.push_back(applicationPath);
  }
  // Kept as one string per call, such as "/opt/sketcher/bin/sketcher 4242", so a test can compare
  // path, process and order at once. A switch told twice shows up as two equal entries.
  void ApplicationDidGoToForeground(const std::string& path, std::uint32_t pid) override {
    foreground.push_back(path + " " + std::to_string(pid));
  }
  std::vector<std::string> registered;
  std::vector<std::string> foreground;
};

// The profile has a name but no settings, and "profilesEnabled" is left out, so a test that needs
// profiles to be on has to set that key itself.
plist::Dictionary sketcherProfile() {
  return plist::Dictionary{
      {"profiles", plist::Dictionary{{"profileData", plist::Dictionary{{kSketcher, plist::Dictionary{{"name", "Sketcher"}}}}}}}};
}

class DeviceObjectWiringTest : public SettingsStoreRig {
 protected:
  void SetUp() override {
    SettingsStoreRig::SetUp();
    // A store of its own in a subfolder of the rig's folder, apart from the rig's own store, so a
    // device object that went to the rig's would not find what the tests put here.
    handedStore = makeDeviceSettingsStore(folder / "handed");
  }
  void TearDown() override {
    // The store goes before the rig is torn down, because its files lie inside the rig's folder.
    handedStore.reset();
    SettingsStoreRig::TearDown();
  }

  // Device objects refer to this very store and do not copy it, so it has to outlive them. They
  // are locals of the test bodies, which end before TearDown resets it.
  std::unique_ptr<QBSettingsManager> handedStore;
  std::shared_ptr<RecordingPluginHost> handedHost = std::make_shared<RecordingPluginHost>();
  std::shared_ptr<TestWheelServices> handedWheels = std::make_shared<TestWheelServices>();
  std::shared_ptr<LiveDeviceObjects> handedLive = std::make_shared<LiveDeviceObjects>();
  const QBFeatureImplementationFactory& implementations = agent_testing::builtInFeatureTable();
  const QBGestureHandlerFactory gestureHandlers;

  // A wiring of the handed store, wheel services and plug-in host, entering `live`.
  DeviceObjectWiring wiringWith(std::shared_ptr<LiveDeviceObjects> live) {
    // Feature services, agent services and the watch are new on each call, while store, wheel
    // services and plug-in host are the fixture's. Two wirings made with the same live objects
    // therefore still differ in those three.
    return DeviceObjectWiring(*handedStore, std::make_shared<agent_testing::TestFeatureServices>(mainLoop),
                              std::make_shared<QBDeviceAgentServices>(),
                              std::make_shared<QBForegroundApplicationDetector>(), handedWheels, handedHost,
                              std::move(live), noTasks(), implementations, gestureHandlers);
  }
};

// Each wire is required: a wiring without one does not compile.
static_assert(!std::is_default_constructible_v<DeviceObjectWiring>);
// These checks run at compile time, so giving a constructor parameter a default value, or adding a
// shorter constructor, breaks the build here. The full list of ten arguments is the one in
// wiringWith.
static_assert(!std::is_constructible_v<DeviceObjectWiring, QBSettingsManager&>);
static_assert(!std::is_constructible_v<DeviceObjectWiring, QBSettingsManager&, std::shared_ptr<QBFeatureServices>>);
static_assert(!std::is_constructible_v<DeviceObjectWiring, QBSettingsManager&, std::shared_ptr<QBFeatureServices>,
                                       std::shared_ptr<QBDeviceAgentServices>>);
static_assert(!std::is_constructible_v<DeviceObjectWiring, QBSettingsManager&, std::shared_ptr<QBFeatureServices>,
                                       std::shared_ptr<QBDeviceAgentServices>,
                                       std::shared_ptr<QBForegroundApplicationDetector>>);
static_assert(!std::is_constructible_v<DeviceObjectWiring, QBSettingsManager&, std::shared_ptr<QBFeatureServices>,
                                       std::shared_ptr<QBDeviceAgentServices>,
                                       std::shared_ptr<QBForegroundApplicationDetector>, std::shared_ptr<WheelServices>>);
// From here on the task runner is passed at the end while something before it is left out: first
// both the plug-in host and the live objects, then the live objects alone.
static_assert(!std::is_constructible_v<DeviceObjectWiring, QBSettingsManager&, std::shared_ptr<QBFeatureServices>,
                                       std::shared_ptr<QBDeviceAgentServices>,
                                       std::shared_ptr<QBForegroundApplicationDetector>, std::shared_ptr<WheelServices>,
                                       const DeviceTaskRunner&>);
static_assert(!std::is_constructible_v<DeviceObjectWiring, QBSettingsManager&, std::shared_ptr<QBFeatureServices>,
                                       std::shared_ptr<QBDeviceAgentServices>,
                                       std::shared_ptr<QBForegroundApplicationDetector>, std::shared_ptr<WheelServices>,
                                       std::shared_ptr<QBPluginHost>, const DeviceTaskRunner&>);
// Everything up to the task runner is given, so what this one lacks is the table of implementation
// classes and the gesture handlers.
static_assert(
    !std::is_constructible_v<DeviceObjectWiring, QBSettingsManager&, std::shared_ptr<QBFeatureServices>,
                             std::shared_ptr<QBDeviceAgentServices>, std::shared_ptr<QBForegroundApplicationDetector>,
                             std::shared_ptr<WheelServices>, std::shared_ptr<QBPluginHost>,
                             std::shared_ptr<LiveDeviceObjects>, const DeviceTaskRunner&>);

TEST_F(DeviceObjectWiringTest, TheObjectUsesTheStoreAndServicesItWasHanded) {
  constexpr std::uint32_t kModel = 0x24082;
  handedStore->accessSettingsByDevicePidUnitId(kModel, kUnit);
  handedStore->updateSettingsByDevicePidUnitIdPreferences(kModel, kUnit, sketcherProfile());
  auto agentServices = std::make_shared<QBDeviceAgentServices>();
  auto device = QBDravikDevice::initWithPidUnitId(
      kModel, kUnit,
      DeviceObjectWiring(*handedStore, std::make_shared<agent_testing::TestFeatureServices>(mainLoop), agentServices,
                         std::make_shared<QBForegroundApplicationDetector>(), handedWheels, handedHost, handedLive,
                         noTasks(), implementations, gestureHandlers));

  // Addresses are compared, not contents: an equal copy or another instance of the same class
  // would not do.
  EXPECT_EQ(&device->settingsStore(), handedStore.get());
  EXPECT_EQ(&device->agentServices(), agentServices.get());
  // The cast gives both sides the same pointer type. The address of a base part can differ from
  // that of the whole object, so the comparison has to be made on the base.
  EXPECT_EQ(&device->wheelServices(), static_cast<WheelServices*>(handedWheels.get()));
  EXPECT_EQ(&device->taskRunner(), &noTasks());
  EXPECT_EQ(&device->pluginHost(), static_cast<QBPluginHost*>(handedHost.get()));
  // The agent services are also the sink for feature reports, so this accessor must lead to the
  // same object as agentServices() above.
  EXPECT_EQ(&device->agentReports(), static_cast<FeatureReportSink*>(agentServices.get()));
  // The profile stored in the handed store is the one the object finds, and the
  // registration goes to the handed host.
  device->registerNativePlugin(kSketcher);
  EXPECT_EQ(handedHost->registered, std::vector<std::string>{kSketcher});

  // What the object writes lands in the handed store.
  device->updateDeviceSettings(plist::Dictionary{{"wiringProbe", 7}});
  const auto written = handedStore->accessSettingsByDevicePidUnitId(kModel, kUnit);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->getInteger("wiringProbe"), 7);
}

// Both centres get the same two observers, and both services use the same loop, so the only thing
// that can steer a post to one or the other is the wiring. The profile is stored beforehand
// because the removal below has to find one.
TEST_F(DeviceObjectWiringTest, TheObjectPostsToTheNotificationCentreOfTheServicesItWasHanded) {
  constexpr std::uint32_t kModel = 0x24082;
  handedStore->accessSettingsByDevicePidUnitId(kModel, kUnit);
  handedStore->updateSettingsByDevicePidUnitIdPreferences(kModel, kUnit, sketcherProfile());
  auto handedServices = std::make_shared<agent_testing::TestFeatureServices>(mainLoop);
  agent_testing::TestFeatureServices otherServices{mainLoop};
  std::vector<std::string> handedPosts, otherPosts;
  std::vector<std::pair<DeviceNotificationCenter*, DeviceNotificationCenter::ObserverId>> observers;
  for (auto [centre, posts] : {std::pair{&handedServices->deviceNotifications(), &handedPosts},
                               std::pair{&otherServices.deviceNotifications(), &otherPosts}})
    for (const char* name : {kStartUsingFeatureNotification, kProfileRemovedNotification})
      observers.emplace_back(centre, centre->addObserver(name, [posts](const std::string& posted, QBDravikDevice*,
                                                                       const plist::Dictionary&) {
        posts->push_back(posted);
      }));
  auto device = QBDravikDevice::initWithPidUnitId(
      kModel, kUnit,
      DeviceObjectWiring(*handedStore, handedServices, std::make_shared<QBDeviceAgentServices>(),
                         std::make_shared<QBForegroundApplicationDetector>(), handedWheels, handedHost, handedLive,
                         noTasks(), implementations, gestureHandlers));

  device->startUsingFeatureNamedWithPriority("vantor", 2);
  ASSERT_TRUE(device->removeProfileWithAppPath(kSketcher));
  // The order counts: the feature is started first, the profile removed second. The test does not
  // run the loop in between, so the observers are called during the two calls themselves.
  EXPECT_EQ(handedPosts, (std::vector<std::string>{kStartUsingFeatureNotification, kProfileRemovedNotification}));
  EXPECT_TRUE(otherPosts.empty());
  // The observers write through pointers to the two local vectors, so they are taken off while
  // those vectors still exist.
  for (auto [centre, id] : observers) centre->removeObserver(id);
}

// The objects run on the loop of the services they were handed, not on the process's main
// loop (the rig's, another one here): their timers are that loop's, and a pass one object
// asks for inside another's pass starts from that loop.
TEST_F(DeviceObjectWiringTest, TheObjectRunsOnTheLoopOfTheServicesItWasHanded) {
  // Declared first, so it is destroyed last, after the services and device objects that use it.
  runloop::ManualRunLoop handedLoop;
  const auto services = std::make_shared<agent_testing::TestFeatureServices>(handedLoop);
  auto make = [&](std::uint32_t unit) {
    return QBDravikDevice::initWithPidUnitId(
        0x24082, unit,
        DeviceObjectWiring(*handedStore, services, std::make_shared<QBDeviceAgentServices>(),
                           std::make_shared<QBForegroundApplicationDetector>(), handedWheels, handedHost, handedLive,
                           noTasks(), implementations, gestureHandlers));
  };
  auto first = make(kUnit);
  auto second = make(kUnit + 1);
  ASSERT_EQ(&first->mainLoop(), &handedLoop);
  // Work already waiting on the rig's loop is finished before its timers are counted. That loop is
  // then compared with this count, while the handed loop, used by these objects alone, is checked
  // for exactly 1 and 0.
  mainLoop.runUntilIdle();
  const std::size_t mainTimers = mainLoop.activeTimers();

  first->setEnableMouseOriginationTracking(true);
  EXPECT_EQ(handedLoop.activeTimers(), 1u);
  EXPECT_EQ(mainLoop.activeTimers(), mainTimers);
  first->setEnableMouseOriginationTracking(false);
  EXPECT_EQ(handedLoop.activeTimers(), 0u);

  bool secondRan = false;
  // The inner pass is asked for while the outer one is under way, so it is put off and not run on
  // the spot. Running the rig's loop must leave secondRan false; only a run of the handed loop
  // makes it true.
  first->runAsPass([&] { second->runAsPass([&] { secondRan = true; }); });
  mainLoop.runUntilIdle();
  EXPECT_FALSE(secondRan);
  handedLoop.runUntilIdle();
  EXPECT_TRUE(secondRan);
  for (const auto& object : {first, second}) object->onDeviceRemoved();
}

// The objects make their implementations from the table of classes they were handed, not
// from another (the features' built-in one).
TEST_F(DeviceObjectWiringTest, TheObjectMakesItsImplementationsFromTheTableItWasHanded) {
  // Holds a single class, registered for a single feature, so an implementation found for that
  // feature can be traced to this table.
  QBFeatureImplementationFactory handedTable;
  handedTable.registerFeatureImplementationClassForFeature(
      QBFeatureImplementationClass::of<RecordingImplementation>("RecordingImplementation"),
      RecordingImplementation::kFeatureID);
  auto objectWith = [&](const QBFeatureImplementationFactory& table, std::uint32_t unit) {
    return QBDravikDevice::initWithPidUnitId(
        0x24082, unit,
        DeviceObjectWiring(*handedStore, std::make_shared<agent_testing::TestFeatureServices>(mainLoop),
                           std::make_shared<QBDeviceAgentServices>(),
                           std::make_shared<QBForegroundApplicationDetector>(), handedWheels, handedHost, handedLive,
                           noTasks(), table, gestureHandlers));
  };
  auto handed = objectWith(handedTable, kUnit);
  auto registered = objectWith(implementations, kUnit + 1);
  handed->obtainFeatures();
  registered->obtainFeatures();
  // Both objects have the same model and went through the same obtainFeatures call, so the table
  // is what makes the difference. The second check relies on the built-in table having no class
  // for this feature.
  EXPECT_NE(handed->getFeatureImplementationForFeatureID(RecordingImplementation::kFeatureID), nullptr);
  EXPECT_EQ(registered->getFeatureImplementationForFeatureID(RecordingImplementation::kFeatureID), nullptr);
  for (const auto& object : {handed, registered}) object->onDeviceRemoved();
}

TEST_F(DeviceObjectWiringTest, TheObjectFollowsTheApplicationInFrontOfTheWatchItWasHanded) {
  constexpr std::uint32_t kModel = 0x24082;
  handedStore->accessSettingsByDevicePidUnitId(kModel, kUnit);
  plist::Dictionary settings = sketcherProfile();
  // sketcherProfile leaves this key out, and the object is expected to follow the watch because it
  // has profiles in use.
  settings.set("profilesEnabled", true);
  handedStore->updateSettingsByDevicePidUnitIdPreferences(kModel, kUnit, settings);
  auto source = std::make_shared<FakeForegroundSource>();
  auto handedWatch = std::make_shared<QBForegroundApplicationDetector>();
  // The fake source takes the place of the system's, so the test decides when a switch happens and
  // can see whether the watch has started or stopped it.
  handedWatch->setSource(source);
  auto device = QBDravikDevice::initWithPidUnitId(
      kModel, kUnit,
      DeviceObjectWiring(*handedStore, std::make_shared<agent_testing::TestFeatureServices>(mainLoop),
                         std::make_shared<QBDeviceAgentServices>(), handedWatch, handedWheels, handedHost, handedLive,
                         noTasks(), implementations, gestureHandlers));

  EXPECT_EQ(&device->foregroundApplications(), static_cast<ForegroundApplicationWatch*>(handedWatch.get()));
  // An object with profiles that becomes active starts the handed watch and hears its switches.
  device->setActive(true);
  EXPECT_TRUE(source->started());
  EXPECT_TRUE(handedWatch->isObserving(device.get()));
  // The switch goes from the source through the watch to the observing device object, which keeps
  // the path.
  source->switchTo(ForegroundApplication{kSketcher, "sketcher", 4242});
  EXPECT_EQ(device->foregroundApplicationPath(), kSketcher);
  // Once it is no longer active it leaves the watch, which stops with its last observer.
  device->setActive(false);
  EXPECT_FALSE(handedWatch->isObserving(device.get()));
  EXPECT_FALSE(source->started());
}

// An object finds its siblings among the live objects of its wiring (its device
// manager's) only: the live object of another manager's wiring is none of them, even with
// the same ids.
TEST_F(DeviceObjectWiringTest, AnObjectsSiblingsAreTheLiveObjectsOfItsOwnWiringOnly) {
  constexpr std::uint32_t kMouse = 0x24082, kKeyboard = 0x2B36A;
  const auto otherLive = std::make_shared<LiveDeviceObjects>();
  const DeviceObjectWiring mine = wiringWith(handedLive);
  const DeviceObjectWiring theirs = wiringWith(otherLive);
  const auto mouse = QBDravikDevice::initWithPidUnitId(kMouse, kUnit, mine);
  const auto keyboard = QBDravikDevice::initWithPidUnitId(kKeyboard, kUnit + 1, mine);
  // Has the same model and unit as the keyboard on purpose: the wiring is the only thing that
  // tells the two apart.
  const auto stranger = QBDravikDevice::initWithPidUnitId(kKeyboard, kUnit + 1, theirs);
  // Despite the method's name, an object is entered among the live objects of its own wiring, as
  // the two comparisons below show.
  for (const auto& object : {mouse, keyboard, stranger}) QBDravikDevice::addDravikDeviceToGlobalInstances(object);
  mouse->startUsingFeatureNamedWithPriority("vantor", 2);

  // The expected objects are sorted by pointer, the order in which all() is compared here.
  // Addresses change from run to run, so a fixed order in the test would match only by chance.
  auto sorted = [](std::vector<QBDravikDevice::Pointer> objects) {
    std::sort(objects.begin(), objects.end());
    return objects;
  };
  EXPECT_EQ(handedLive->all(), sorted({mouse, keyboard}));
  EXPECT_EQ(otherLive->all(), std::vector<QBDravikDevice::Pointer>{stranger});
  const auto isMouse = [&](FeatureDeviceServices& device) { return device.modelId() == kMouse; };
  const struct {
    const char* what;
    QBDravikDevice::Pointer asker;
    const DeviceObjectWiring* wiring;
    bool sibling;
  } rows[] = {{"a sibling of the same manager", keyboard, &mine, true},
              {"an object of another manager", stranger, &theirs, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.asker->anyLiveDeviceObject(isMouse), row.sibling);
    // The mouse uses the feature with priority 2 and the question is asked with 1. The keyboard
    // finds it, while the stranger does not, though its ids are the keyboard's.
    EXPECT_EQ(row.asker->anotherDeviceUsingFeatureNamedWithPriority("vantor", 1), row.sibling);
    // Asked for the mouse's ids, the wiring's live objects answer with the mouse, or there is none.
    EXPECT_EQ(QBDravikDevice::dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(kMouse, kUnit, 0, true, *row.wiring) ==
                  mouse,
              row.sibling);
  }
  // The object of the other wiring with the keyboard's ids is not the keyboard.
  EXPECT_EQ(QBDravikDevice::dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(kKeyboard, kUnit + 1, 0, true, theirs),
            stranger);

  // Removal goes by raw pointer, and each object has to leave the collection it was entered in, so
  // both must end up empty.
  for (const auto& object : {mouse, keyboard, stranger}) QBDravikDevice::removeDravikDeviceFromGlobalInstances(object.get());
  EXPECT_TRUE(handedLive->all().empty());
  EXPECT_TRUE(otherLive->all().empty());
}

// A switch of the application in front is told to the plug-in host once for the objects
// of one device manager, whichever of them hears it first, and once for another manager's.
TEST_F(DeviceObjectWiringTest, EachManagersObjectsTellTheirHostOfASwitchOnce) {
  constexpr std::uint32_t kDialMouse = 0x6B023, kDialKeyboard = 0x2B365;  // models with plug-in support
  const auto otherLive = std::make_shared<LiveDeviceObjects>();
  // The three objects share one plug-in host. The mouse and keyboard come from separate wirings
  // that have the live objects in common, so what was already told has to be remembered there and
  // not in the object or its watch.
  const auto mouse = QBDravikDevice::initWithPidUnitId(kDialMouse, kUnit, wiringWith(handedLive));
  const auto keyboard = QBDravikDevice::initWithPidUnitId(kDialKeyboard, kUnit, wiringWith(handedLive));
  const auto stranger = QBDravikDevice::initWithPidUnitId(kDialMouse, kUnit, wiringWith(otherLive));
  // Calls the observer method directly, so no foreground source is needed and the test picks which
  // object hears a switch first.
  const auto hear = [](const QBDravikDevice::Pointer& object, std::uint32_t pid) {
    object->frontmostApplicationDidChangeBundleIdentifierProcessIdentifierContext(kSketcher, "org.example.Sketcher",
                                                                                  pid, 0);
  };
  // The rows build on one another and must stay in this order, as told is the host's whole list so
  // far. Process 4242 is told by the mouse, skipped for the keyboard and told again for the
  // stranger; 4243 is new to the first manager, so the keyboard tells it.
  const struct {
    const char* what;
    QBDravikDevice::Pointer hearer;
    std::uint32_t pid;
    std::vector<std::string> told;
  } rows[] = {
      {"the first of a manager's objects to hear a switch tells it", mouse, 4242, {kSketcher + " 4242"}},
      {"its sibling hears the same switch: told already", keyboard, 4242, {kSketcher + " 4242"}},
      {"another manager's object hears it: told for that manager",
       stranger,
       4242,
       {kSketcher + " 4242", kSketcher + " 4242"}},
      {"the sibling hears the next switch first",
       keyboard,
       4243,
       {kSketcher + " 4242", kSketcher + " 4242", kSketcher + " 4243"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    hear(row.hearer, row.pid);
    EXPECT_EQ(handedHost->foreground, row.told);
  }
  // The last process is kept per set of live objects: the stranger never heard of 4243, so its set
  // stays at 4242.
  EXPECT_EQ(handedLive->lastForegroundChangePid(), 4243u);
  EXPECT_EQ(otherLive->lastForegroundChangePid(), 4242u);
}

TEST_F(DeviceObjectWiringTest, AWiringWithoutServicesWatchPluginHostOrLiveObjectsIsRefused) {
  const auto services = std::make_shared<agent_testing::TestFeatureServices>(mainLoop);
  const auto agent = std::make_shared<QBDeviceAgentServices>();
  const auto watch = std::make_shared<QBForegroundApplicationDetector>();
  // Each row has exactly one null pointer, so the exception has one possible cause. Store, task
  // runner, class table and gesture handlers are passed as objects rather than pointers and so
  // need no row.
  const struct {
    const char* what;
    std::shared_ptr<QBFeatureServices> featureServices;
    std::shared_ptr<QBDeviceAgentServices> agentServices;
    std::shared_ptr<QBForegroundApplicationDetector> foreground;
    std::shared_ptr<WheelServices> wheels;
    std::shared_ptr<QBPluginHost> plugins;
    std::shared_ptr<LiveDeviceObjects> live;
  } cases[] = {
      {"no feature services", nullptr, agent, watch, handedWheels, handedHost, handedLive},
      {"no agent services", services, nullptr, watch, handedWheels, handedHost, handedLive},
      {"no watch of the application in front", services, agent, nullptr, handedWheels, handedHost, handedLive},
      {"no wheel services", services, agent, watch, nullptr, handedHost, handedLive},
      {"no plug-in host", services, agent, watch, handedWheels, nullptr, handedLive},
      {"no live objects", services, agent, watch, handedWheels, handedHost, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The compile-time checks above catch an argument left out, but a null pointer has the right
    // type and is found only when the constructor runs.
    EXPECT_THROW(DeviceObjectWiring(*handedStore, c.featureServices, c.agentServices, c.foreground, c.wheels, c.plugins,
                                    c.live, noTasks(), implementations, gestureHandlers),
                 std::invalid_argument);
  }
}

}  // namespace
}  // namespace agent_testing
