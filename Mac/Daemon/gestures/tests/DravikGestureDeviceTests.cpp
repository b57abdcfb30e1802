// The gesture device answers for the agent around it from what its device object was
// handed, never from the process: keys go through the injector of its task runner's
// actions, analytics and local notices to its feature services,
// the overlay renderer is its plug-in host's, the application in front its watch's, and
// the pause of device events is the main-thread executor's.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Mac/Daemon/Utils/MainThreadExecutor.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/actions/tests/TestActionContext.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/tests/FakeForegroundSource.h"
#include "Mac/Daemon/devices/tests/SettingsStoreRig.h"
#include "Mac/Daemon/gestures/DravikGestureDevice.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"
#include "Mac/Daemon/features/tests/TestFeatureServices.h"

namespace {

constexpr std::uint32_t kModelId = 0x24082;
// The leading zero is lost when the id is written with %x, so the expected line has 0xb1c2d3e.
constexpr std::uint32_t kUnitId = 0x0B1C2D3E;

// Feature services that write the gesture code's analytics and notices as lines.
class GestureEventServices : public agent_testing::TestFeatureServices {
 public:
  using TestFeatureServices::TestFeatureServices;
  void gesturePerformed(const std::string& name, int context) override {
    lines.push_back("gesture " + name + " " + std::to_string(context));
  }
  // The fixed return value lets a test see that the answer of the services gets back to the
  // caller. The quotes make an empty group visible in the line.
  std::string gesturePerformedWithGroup(const std::string& name, int context, const std::string& group) override {
    lines.push_back("gesture " + name + " " + std::to_string(context) + " group '" + group + "'");
    return "made-up-group";
  }
  void dpiModeChanged(int mode, std::uint16_t value, std::uint32_t modelId, std::uint32_t extendedModelId,
                      std::uint32_t unitId) override {
    // With 32-bit integers the longest possible line has 80 characters, so it fits with its
    // terminator; snprintf would cut a longer one rather than overrun the buffer.
    char line[96];
    std::snprintf(line, sizeof line, "resolution mode %d value %u of 0x%x/%u unit 0x%x", mode, value, modelId,
                  extendedModelId, unitId);
    lines.push_back(line);
  }
  void postLocalNotification(const std::string& name) override { lines.push_back("local " + name); }

  // All overrides append here, so the order of calls across the different kinds is checked along
  // with their contents.
  std::vector<std::string> lines;
};

// Holds the parts that a device object is handed, so that a test can compare what the gesture
// device answers with the very object that went in. A test calls make() first; until then device
// and gestures are empty.
class DravikGestureDeviceTest : public agent_testing::SettingsStoreRig {
 protected:
  void SetUp() override {
    agent_testing::SettingsStoreRig::SetUp();
    foreground->setSource(source);
  }
  // Takes things down in the reverse order of use: the gesture device was built on *device and
  // goes first, then the watch is stopped and parted from its source, and the base rig, which was
  // set up first, goes last.
  void TearDown() override {
    gestures.reset();
    device.reset();
    foreground->stop();
    foreground->setSource(nullptr);
    agent_testing::SettingsStoreRig::TearDown();
  }

  // A device object for the model and unit handed the test's services, watch, extras and
  // plug-in host (whose overlay its gestures show), and its gesture device.
  void make(agent_testing::TestObjectExtras extras) {
    // The extras came by value, so replacing the host here leaves the caller's wiring alone. The
    // host is made around the overlay member, which is the one the renderer test expects back.
    extras.pluginHost = std::make_shared<gesturetest::OverlayPluginHost>(overlay);
    device = QBDravikDevice::initWithPidUnitId(kModelId, kUnitId,
                                               agent_testing::testWiring(settingsStore(), std::move(extras), services,
                                                                         nullptr, foreground));
    // This has to follow the creation of the device, which it dereferences.
    gestures = std::make_unique<DravikGestureDevice>(*device, mainLoop);
  }

  // Members are built in the order declared, and several depend on earlier ones: injector refers
  // into own, runner takes own.actions, and overlay writes to journal. Moving one above what it
  // uses would hand it an object not yet constructed.
  agent_testing::TestActionContext<> own;
  RecordingActionInjector& injector = own.injector;
  const RegistryTaskRunner runner{agent_testing::actionsWithGestures(), own.actions};
  gesturetest::Journal journal;
  std::shared_ptr<IVaridivo> overlay = std::make_shared<gesturetest::RecordingOverlay>(journal);
  std::shared_ptr<GestureEventServices> services = std::make_shared<GestureEventServices>(mainLoop);
  std::shared_ptr<agent_testing::FakeForegroundSource> source = std::make_shared<agent_testing::FakeForegroundSource>();
  std::shared_ptr<QBForegroundApplicationDetector> foreground = std::make_shared<QBForegroundApplicationDetector>();
  QBDravikDevice::Pointer device;
  std::unique_ptr<DravikGestureDevice> gestures;
};

TEST_F(DravikGestureDeviceTest, KeysGoThroughTheInjectorOfTheDevicesTaskRunner) {
  make(agent_testing::taskRegistryWiring(runner));
  // Addresses are compared, so an equal but separate injector would fail.
  EXPECT_EQ(gestures->injector(), &injector);
}

TEST_F(DravikGestureDeviceTest, DesktopCommandsAreThoseOfTheDevicesTaskRunner) {
  make(agent_testing::taskRegistryWiring(runner));
  EXPECT_EQ(gestures->desktopCommands(), &own.actions.desktop);
}

TEST_F(DravikGestureDeviceTest, AnalyticsAndNoticesGoToTheDevicesFeatureServices) {
  make(agent_testing::taskRegistryWiring(runner));
  gestures->gesturePerformed("SwipeGesture", 1);
  EXPECT_EQ(gestures->gesturePerformedWithGroup("FreePanGesture", 2, ""), "made-up-group");
  // The caller gives just the mode and the value; the model and unit ids in the expected line are
  // filled in from the device, with 0 as the extended model id.
  gestures->dpiModeChanged(1, 800);
  gestures->postLocalNotification("CustomOverlayEditedOnce");
  EXPECT_EQ(services->lines,
            (std::vector<std::string>{"gesture SwipeGesture 1", "gesture FreePanGesture 2 group ''",
                                      "resolution mode 1 value 800 of 0x24082/0 unit 0xb1c2d3e",
                                      "local CustomOverlayEditedOnce"}));
}

TEST_F(DravikGestureDeviceTest, TheOverlayRendererIsTheDevicesPluginHosts) {
  make(agent_testing::taskRegistryWiring(runner));
  EXPECT_EQ(gestures->varidivo(), overlay);
}

TEST_F(DravikGestureDeviceTest, FollowsTheApplicationInFrontOfTheDevicesWatch) {
  make(agent_testing::taskRegistryWiring(runner));
  EXPECT_EQ(gestures->foregroundApplicationPath(), "");
  // The path is read on demand, so the switch shows at once, before the watch is started or the
  // loop is run.
  source->switchTo(ForegroundApplication{"/usr/bin/made-up-editor", "made-up-editor", 42});
  EXPECT_EQ(gestures->foregroundApplicationPath(), "/usr/bin/made-up-editor");

  // Declared before the token, so the vector outlives the subscription whose callback writes to it
  // by reference.
  std::vector<std::string> seen;
  auto token = gestures->observeForegroundApplication([&](const std::string& path) { seen.push_back(path); });
  ASSERT_TRUE(token);
  foreground->start();
  source->switchTo(ForegroundApplication{"/usr/bin/made-up-viewer", "made-up-viewer", 43});
  // Running the loop lets a queued notice reach the observer before the token is released. The
  // editor, in front before the watch started, does not appear in the list.
  mainLoop.runUntilIdle();
  token.reset();  // released: no longer told
  source->switchTo(ForegroundApplication{"/usr/bin/made-up-player", "made-up-player", 44});
  mainLoop.runUntilIdle();
  EXPECT_EQ(seen, std::vector<std::string>{"/usr/bin/made-up-viewer"});
}

// Pauses are counted rather than switched on and off: two suspends raise the count by 2 and it
// takes two resumes to bring it back.
TEST_F(DravikGestureDeviceTest, DeviceEventsPauseOnTheMainThreadExecutor) {
  make(agent_testing::taskRegistryWiring(runner));
  main_thread_executor_impl* executor = services->mainThreadExecutor().impl();
  // The checks are relative to this count, so they hold even if a pause is already in force.
  const int before = executor->pause_count();
  gestures->suspendVurovRunloopEvents();
  gestures->suspendVurovRunloopEvents();
  EXPECT_EQ(executor->pause_count(), before + 2);
  gestures->resumeVurovRunloopEvents();
  gestures->resumeVurovRunloopEvents();
  EXPECT_EQ(executor->pause_count(), before);
}

}  // namespace
