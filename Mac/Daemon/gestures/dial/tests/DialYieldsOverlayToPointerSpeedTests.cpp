// A dial keyboard and a mouse in one agent, both found and set up by the device manager:
// the keyboard's dial reports come through the library and the dial's bridge to the
// plug-in host while the dial holds the shared overlay; the mouse's gesture button, set to
// the pointer-speed task, takes the overlay with its press; the dial then sends the host a
// touch lift and its rotations reach nobody until the mouse lets go. The plug-in host and
// the overlay renderer write to one journal, so the order between them shows. Loop time is
// a fake clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Daemon/actions/DeviceActionClasses.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/devices/tests/FakeForegroundSource.h"
#include "Mac/Daemon/gestures/dial/QB4600FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Mac/Daemon/gestures/GestureActionClasses.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"
#include "Mac/Daemon/actions/tests/TestActionContext.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Mac/Daemon/gestures/thumbwheel/tests/ThumbwheelWiring.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Simulator/DialFeature.h"
#include "Simulator/DivertedControlsFeature.h"

namespace {

using namespace std::chrono_literals;
using Lines = gesturetest::Lines;
using Event = QBPluginHost::VantorEventData;

constexpr std::uint32_t kMouseModelId = 0x24082;
constexpr std::uint32_t kMouseUnitId = 0x0B1C2D3E;
constexpr std::uint32_t kKeyboardUnitId = 0x0C2D3E4F;
constexpr std::uint16_t kGestureControl = 0x00C3;

// The dial events the host got, as journal lines, with the keyboard's overlay claim at
// each.
class JournalPluginHost : public QBPluginHost {
 public:
  explicit JournalPluginHost(gesturetest::Journal& journal) : journal_(journal) {}
  void Feature4600Event(std::uint32_t, std::uint32_t unitId, const VantorEventData& event) override {
    events.push_back(event);
    units.push_back(unitId);
    claims.push_back(keyboard ? keyboard->deviceProperties().getInteger("feature_overlay") : -1);
    journal_.add("host dial touch " + std::to_string(event.touch) + " slot " + std::to_string(event.slot));
  }
  std::shared_ptr<IVaridivo> varidivo() override { return overlay; }
  std::vector<VantorEventData> events;
  std::vector<std::uint32_t> units;
  std::vector<std::int64_t> claims;
  QBDravikDevice* keyboard = nullptr;
  std::shared_ptr<IVaridivo> overlay;

 private:
  gesturetest::Journal& journal_;
};

struct ActivityServices : agent_testing::RecordingFeatureServices {
  ActivityServices(runloop::RunLoop& loop, gesturetest::Journal& journal)
      : RecordingFeatureServices(loop), journal_(journal) {}
  int wakeUps = 0;
  void declareUserActivity(const std::string&) override { ++wakeUps; }
  void postLocalNotification(const std::string& name) override { journal_.add("local notification " + name); }

 private:
  gesturetest::Journal& journal_;
};

// The mouse's gesture button runs the pointer-speed handler.
plist::Dictionary mouseSettings() {
  return plist::Dictionary{
      {"controlIDPreferences",
       plist::Dictionary{{"0xc3", plist::Dictionary{{"currentAssignment", 156}, {"name", "Gesture"}}},
                         {"0x1c3", plist::Dictionary{{"currentAssignment", 253}, {"name", "Gesture task"}}}}},
      {"ControlIDToGestureSettingsControlID", plist::Dictionary{{"0xc3", "0x1c3"}}},
      {"scrollDirectionNatural", false},
      {"trackingSpeed", 50},
      {"DPISwitchToggle", 0}};
}

class DialYieldsOverlayToPointerSpeed : public agent_testing::FeatureScenarioRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    return agent_testing::withThumbwheel(agent_testing::gestureWiring(runner));
  }
  DialYieldsOverlayToPointerSpeed() : FeatureScenarioRig("dial-overlay") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    featureServices = activity;
    pluginHost = host;
    QB4600FeatureImplementation::lastUserActivityTime() = 0;
    foregroundApplications->setSource(source);
    wheelServices = std::make_shared<agent_testing::TestWheelServices>(*queue, wheelClock);
    host->overlay = std::make_shared<gesturetest::RecordingOverlay>(journal);
  }
  void TearDown() override {
    manager.reset();
    FeatureScenarioRig::TearDown();
    queue.reset();
    foregroundApplications->stop();
    foregroundApplications->setSource(nullptr);
  }

  static Model modelWith(std::uint16_t pid, std::uint32_t unitId, const sim::VextorFeature& feature) {
    Model model;
    sim::FirmwareIdentity identity = sim::typicalFirmware();
    identity.pid1 = pid;
    identity.transport = 2;
    identity.unitId = unitId;
    model.firmware = std::make_shared<sim::FirmwareInfoState>(identity);
    model.device->addFeature(sim::firmwareInfoFeature(model.firmware));
    model.device->addFeature(feature);
    return model;
  }
  QBDravikDevice* objectWith(std::uint32_t featureId) {
    for (const auto& object : liveObjects->all())
      if (object->isConnected() && object->getFeatureImplementationForFeatureID(featureId)) return object.get();
    return nullptr;
  }
  QB1B04DivertedControls* specialKeys() {
    QBDravikDevice* object = objectWith(0x1B04);
    auto* keysImpl =
        object ? dynamic_cast<QB1B04FeatureImplementation*>(object->getFeatureImplementationForFeatureID(0x1B04))
               : nullptr;
    return keysImpl ? keysImpl->specialKeys() : nullptr;
  }

  // Both devices attached over USB and set up by the agent's device manager.
  void connectBoth() {
    mouse = modelWith(0x4082, kMouseUnitId, sim::specialKeysFeature(keys));
    keyboard = modelWith(0xB023, kKeyboardUnitId, sim::dialFeature(dial));
    store(kMouseModelId, kMouseUnitId, mouseSettings());
    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.test", dataDir + "/defaults");
    QBDeviceIoManager::Configuration configuration(wiring(), *userDefaults);
    configuration.facade = &facade;
    configuration.persistentDataDirectory = dataDir + "/featurecache";
    configuration.ambrelFile = dataDir + "/none.plist";
    configuration.updatesFolder = dataDir + "/none";
    manager = QBDeviceIoManager::create(configuration);
    startAsTheAgentDoes();
    mouseLink = attach(sim::usbDevice("/sim/usb-1", 0x4082), mouse.device);
    keyboardLink = attach(sim::usbDevice("/sim/usb-2", 0xB023), keyboard.device);
    ASSERT_TRUE(runMainUntil([&] {
      return (keys->reporting(kGestureControl).reporting & sim::special_keys::kRawXY) != 0 && specialKeys() &&
             specialKeys()->configuration().gestureTaskForControl(kGestureControl) == 253;
    }));
    // The dial is set up once its reports are asked for.
    ASSERT_TRUE(runMainUntil([&] { return objectWith(0x4600) && dial->get().mode[0] == 2; }));
    host->keyboard = objectWith(0x4600);
    mainLoop.runUntilIdle();
    journal.take();
  }

  void dialReport(const Event& e) {
    std::vector<std::uint8_t> payload(16, 0);
    payload[0] = e.rotate;
    payload[1] = static_cast<std::uint8_t>(e.slot);
    payload[2] = static_cast<std::uint8_t>(e.ratchet);
    payload[4] = e.touch;
    keyboardLink->send(keyboard.device->makeReport(keyboard.device->indexOf(sim::kFeatureDial), 0x00, payload));
  }
  void mouseKeys(const std::vector<sim::SpecialKeysState::Notification>& notifications) {
    for (const auto& report : sim::specialKeysReports(*mouse.device, notifications)) mouseLink->send(report);
  }
  static Event touch(std::uint8_t state, std::int32_t slot = 0) {
    Event e;
    e.touch = state;
    e.slot = slot;
    e.rotate = slot ? 2 : 0;
    return e;
  }
  std::int64_t mouseClaim() { return objectWith(0x1B04)->deviceProperties().getInteger("feature_overlay"); }

  gesturetest::Journal journal;
  std::shared_ptr<JournalPluginHost> host = std::make_shared<JournalPluginHost>(journal);
  std::shared_ptr<ActivityServices> activity = std::make_shared<ActivityServices>(mainLoop, journal);
  std::shared_ptr<sim::Guarded<sim::DialState>> dial = std::make_shared<sim::Guarded<sim::DialState>>();
  std::shared_ptr<sim::SpecialKeysState> keys = std::make_shared<sim::SpecialKeysState>(
      std::vector<sim::SpecialKeyControl>{{kGestureControl, 0x00A9, 0x31, 0, 1, 0x03, sim::special_keys::kCanRawXY}});
  Model mouse, keyboard;
  sim::SimulatedDevice* mouseLink = nullptr;
  sim::SimulatedDevice* keyboardLink = nullptr;
  std::shared_ptr<agent_testing::FakeForegroundSource> source = std::make_shared<agent_testing::FakeForegroundSource>();
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  std::shared_ptr<QBDeviceIoManager> manager;
  input::RecordingSink* sink = nullptr;
  std::unique_ptr<input::OutputQueue> queue = input::recordingQueue(mainLoop, sink);
  const input::PlainInjectorFactory injectors{*queue};
  gesturetest::RecordingDesktop desktop{journal};
  // The device objects' tasks, with the desktop commands above, on the queue above.
  agent_testing::TestActionContext<QueuedActionInjector> tasks{desktop, injectors};
  // The actions', device actions' and gestures' classes, as the agent's registry holds them.
  const QBActionRegistry registry =
      QBActionRegistry::ofTables({&builtInActionClasses(), &deviceActionClasses(), &gestureActionClasses()});
  const RegistryTaskRunner runner{registry, tasks.actions};
};

TEST_F(DialYieldsOverlayToPointerSpeed, DialRotationReachesTheHostAndYieldsTheOverlayToTheMousesPointerSpeed) {
  ASSERT_NO_FATAL_FAILURE(connectBoth());

  // The dial touched and turned: each report reaches the host, the keyboard holding the
  // overlay at its own priority from the touch on.
  for (const Event& e : {touch(1), touch(2, 4), touch(2, -3)}) dialReport(e);
  ASSERT_TRUE(runMainUntil([&] { return host->events.size() == 3; }));
  EXPECT_EQ(host->events, (std::vector<Event>{touch(1), touch(2, 4), touch(2, -3)}));
  EXPECT_EQ(host->units, (std::vector<std::uint32_t>(3, kKeyboardUnitId)));
  EXPECT_EQ(host->claims, (std::vector<std::int64_t>{1, 1, 1}));
  EXPECT_EQ(activity->wakeUps, 1);

  // The mouse's gesture button pressed: the pointer-speed handler claims the overlay
  // above the dial, and the dial ends its gesture on the host with a touch lift.
  mouseKeys(keys->press(kGestureControl));
  ASSERT_TRUE(runMainUntil([&] { return host->events.size() == 4; }));
  EXPECT_EQ(host->events.back(), touch(3));
  EXPECT_EQ(mouseClaim(), 2);

  // Held past a second, the handler shows the pointer speed on the overlay. The clock
  // goes on past the dial's wake-up interval, so the next rotation shows that the dial
  // took it (it declares user activity) without handing it to the host.
  mainLoop.advance(11s);
  ASSERT_TRUE(runMainUntil([&] {
    return std::count(journal.lines.begin(), journal.lines.end(), "overlay shown adjustMasterDPI G:50") == 1;
  }));
  dialReport(touch(2, 5));
  ASSERT_TRUE(runMainUntil([&] { return activity->wakeUps == 2; }));
  EXPECT_EQ(host->events.size(), 4u);

  // Movement sets the speed on the overlay; the release saves it (the first edit is told
  // to the agent) and gives the overlay back.
  mouseKeys({keys->rawXY(110, 0)});  // step 22 at speed 50: five up
  ASSERT_TRUE(runMainUntil([&] {
    return std::count(journal.lines.begin(), journal.lines.end(), "overlay adjustMasterDPI G:55") == 1;
  }));
  mouseKeys(keys->release(kGestureControl));
  ASSERT_TRUE(runMainUntil([&] { return mouseClaim() == 0; }));
  mainLoop.runUntilIdle();
  EXPECT_EQ(journal.take(), (Lines{"host dial touch 1 slot 0", "host dial touch 2 slot 4", "host dial touch 2 slot -3",
                                   "host dial touch 3 slot 0", "overlay touch adjustMasterDPI",
                                   "overlay touch adjustMasterDPI", "overlay shown adjustMasterDPI 50",
                                   "overlay shown adjustMasterDPI G:50", "overlay adjustMasterDPI G:55",
                                   "local notification CustomOverlayEditedOnce", "overlay tap",
                                   "overlay release adjustMasterDPI"}));

  // The overlay free again, the dial's touch reaches the host and claims it.
  dialReport(touch(1));
  ASSERT_TRUE(runMainUntil([&] { return host->events.size() == 5; }));
  EXPECT_EQ(host->events.back(), touch(1));
  EXPECT_EQ(host->claims.back(), 1);
}

}  // namespace
