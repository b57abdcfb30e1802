// The implementation frame against the simulator: a device object creates its
// implementations in ascending id order (none for a feature hidden from software), and a
// listening implementation receives its feature's events on the main loop, once per event
// across reconnections, and never after it is gone.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Feature1D4BWirelessStatus.h"
#include "Mac/Daemon/Utils/MainThreadExecutor.h"
#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Mac/Daemon/features/QB0003FeatureImplementation.h"
#include "Mac/Daemon/features/QBEventsListener.h"
#include "testing/Patience.h"

namespace {

// What the recording implementation saw, shared with the test.
struct Seen {
  int events = 0;
  int connections = 0;
  bool lastReconnect = false;
};

class QB1D4BEventsProtocol {
 public:
  virtual ~QB1D4BEventsProtocol() = default;
  virtual void onWirelessStatusReconnectConfigNeededPowerSwitch(bool reconnect, bool configNeeded, bool power) = 0;
};

class QB1D4BEventsListener : public QBEventsListener<vurov::IIFeature1D4BWirelessStatus::Report, QB1D4BEventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void onWirelessStatusEvent(bool reconnect, bool configNeeded, bool power) override {
    forward([&](QB1D4BEventsProtocol& target) {
      target.onWirelessStatusReconnectConfigNeededPowerSwitch(reconnect, configNeeded, power);
    });
  }
};

class RecordingImplementation
    : public QBListeningFeatureImplementationFrame<RecordingImplementation, vurov::IFeature1D4BWirelessStatus,
                                                   QB1D4BEventsListener, QB1D4BEventsProtocol>,
      public QB1D4BEventsProtocol {
 public:
  static constexpr int kFeatureID = 0x1D4B;
  static constexpr const char* kClassName = "RecordingImplementation";
  static std::shared_ptr<Seen>& seen() {
    static std::shared_ptr<Seen> shared;
    return shared;
  }

  explicit RecordingImplementation(QBDravikDevice& device) : QBListeningFeatureImplementationFrame(device) {}
  void onConnected(bool) override {
    ++seen()->connections;
    subscribeListener();
  }
  void onDisconnected() override { unsubscribeListener(); }
  void onWirelessStatusReconnectConfigNeededPowerSwitch(bool reconnect, bool, bool) override {
    ++seen()->events;
    seen()->lastReconnect = reconnect;
  }
};

class FeatureFrameScenario : public agent_testing::AgentDeviceRig {
 protected:
  FeatureFrameScenario() : AgentDeviceRig("feature-frame") {}
  void SetUp() override {
    AgentDeviceRig::SetUp();
    RecordingImplementation::seen() = std::make_shared<Seen>();
    featureClasses.registerFeatureImplementationClassForFeature(
        QBFeatureImplementationClass::of<RecordingImplementation>("RecordingImplementation"), 0x1D4B);
  }
  void TearDown() override { AgentDeviceRig::TearDown(); }

  // Sends a wireless-status event from the simulated device and runs the main loop until
  // `expected` events were seen.
  bool sendEventAndSee(int expected) {
    simulated.back()->send(sim::wirelessStatusEvent(*model.device, true, false, false));
    return runMainUntil([&] { return RecordingImplementation::seen()->events >= expected; });
  }

  std::vector<int> implementationIds(const QBDravikDevice& object) {
    std::vector<int> ids;
    for (const auto& implementation : object.featureImplementations()) ids.push_back(implementation->featureID());
    return ids;
  }

  Model model = makeModel(0x4082, {sim::VextorFeature{0x2201, 0x40, 0, {}}});
};

TEST_F(FeatureFrameScenario, ImplementationsComeInAscendingIdOrderAndNotForHiddenFeatures) {
  startAsTheAgentDoes();
  auto device = attachAndArrive("/sim/usb-1", 0x4082, model);
  ASSERT_TRUE(device);
  auto object = QBDravikDevice::initWithDevicePtr(device, wiring());
  EXPECT_EQ(implementationIds(*object), (std::vector<int>{0x0003, 0x1D4B}));
  EXPECT_EQ(object->modelId(), 0x24082u);
  EXPECT_EQ(object->unitId(), 0x0A1B2C3Du);
  EXPECT_EQ(object->deviceSerialNumber(), "H12K9Z003A");
  EXPECT_EQ(object->fwVersionString(), "12.04.0033");
  EXPECT_EQ(object->busType(), kQBBusUSB);

  // The same feature hidden from software gets no implementation.
  Model hidden = makeModel(0x4083, {}, true);
  auto hiddenDevice = attachAndArrive("/sim/usb-2", 0x4083, hidden);
  ASSERT_TRUE(hiddenDevice);
  auto hiddenObject = QBDravikDevice::initWithDevicePtr(hiddenDevice, wiring());
  EXPECT_EQ(implementationIds(*hiddenObject), std::vector<int>{0x0003});
}

TEST_F(FeatureFrameScenario, ListenerHearsEachEventOnceAcrossReconnections) {
  startAsTheAgentDoes();
  auto device = attachAndArrive("/sim/usb-1", 0x4082, model);
  ASSERT_TRUE(device);
  auto object = QBDravikDevice::initWithDevicePtr(device, wiring());
  ASSERT_TRUE(runMainUntil([&] { return object->isConnected(); }));

  struct Step {
    const char* what;
    std::function<void()> act;
    int eventsAfterOneSend;
  } steps[] = {
      {"first connection subscribes", [&] { object->onConnected(false); }, 1},
      {"a connection with the subscription in place keeps one", [&] { object->onConnected(true); }, 2},
      {"a reconnection subscribes again to the same feature", [&] {
         object->onDisconnected();
         object->onConnected(false);
       }, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    ASSERT_TRUE(sendEventAndSee(step.eventsAfterOneSend));
    // A second delivery would be queued by now behind the first; none comes.
    mainLoop.runUntilIdle();
    EXPECT_EQ(RecordingImplementation::seen()->events, step.eventsAfterOneSend);
    EXPECT_TRUE(RecordingImplementation::seen()->lastReconnect);
  }

  // Disconnected: the listener is unsubscribed, an event reaches nothing.
  object->onDisconnected();
  const int before = RecordingImplementation::seen()->events;
  simulated.back()->send(sim::wirelessStatusEvent(*model.device, true, false, false));
  object->onConnected(false);  // the event above may or may not come before this
  ASSERT_TRUE(sendEventAndSee(before + 1));
  mainLoop.runUntilIdle();
  EXPECT_LE(RecordingImplementation::seen()->events, before + 2);
}

TEST_F(FeatureFrameScenario, EventQueuedBeforeTheImplementationWentReachesNothing) {
  startAsTheAgentDoes();
  auto device = attachAndArrive("/sim/usb-1", 0x4082, model);
  ASSERT_TRUE(device);
  auto object = QBDravikDevice::initWithDevicePtr(device, wiring());
  ASSERT_TRUE(runMainUntil([&] { return object->isConnected(); }));
  object->onConnected(false);
  mainLoop.runUntilIdle();

  // The event's job is posted to the main loop but not run; then the object goes.
  featureServices->mainThreadExecutor().pause();
  simulated.back()->send(sim::wirelessStatusEvent(*model.device, true, false, false));
  ASSERT_TRUE(vurov::manager_testing::eventually([&] { return mainLoop.pendingPerforms() > 0; },
                                                 corv::testing::patience()));
  std::weak_ptr<QBDravikDevice> weak = object;
  object->onDeviceRemoved();
  object.reset();
  EXPECT_TRUE(weak.expired());
  featureServices->mainThreadExecutor().resume();
  mainLoop.runUntilIdle();
  EXPECT_EQ(RecordingImplementation::seen()->events, 0);
}

// A cached implementation that "writes" its one key to the device by journalling it.
class CachedWriter
    : public QBFeatureImplementationFrame<CachedWriter, vurov::IFeature1D4BWirelessStatus, QBCachedFeatureImplementation> {
 public:
  static constexpr int kFeatureID = 0x1D4B;
  static constexpr const char* kClassName = "CachedWriter";
  static std::vector<std::string>& writes() {
    static std::vector<std::string> lines;
    return lines;
  }
  explicit CachedWriter(QBDravikDevice& device) : QBFeatureImplementationFrame(device) {}
  void onConnected(bool settingsRetained) override {
    clearCacheUnlessSettingsRetained(settingsRetained);
    lookUpFeature();
  }
  void setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary& settings, int) override {
    if (shouldWriteSettingsForKeys({"backlight"}, settings)) writes().push_back(settings.get("backlight")->describe());
  }
};

TEST_F(FeatureFrameScenario, CachedImplementationWritesOnlyWhatChangedOrWasLost) {
  featureClasses.registerFeatureImplementationClassForFeature(
      QBFeatureImplementationClass::of<CachedWriter>("CachedWriter"), 0x1D4B);
  CachedWriter::writes().clear();
  startAsTheAgentDoes();
  auto device = attachAndArrive("/sim/usb-1", 0x4082, model);
  ASSERT_TRUE(device);
  auto object = QBDravikDevice::initWithDevicePtr(device, wiring());
  const plist::Dictionary global;
  const plist::Dictionary on{{"backlight", true}};
  const plist::Dictionary off{{"backlight", false}};
  const plist::Dictionary missing{{"other", 1}};
  struct Step {
    const char* what;
    std::function<void()> act;
    size_t writes;
  } steps[] = {
      {"no feature handle before the first connection: nothing", [&] { object->setupDevicePidDictContext(global, on, 2); }, 0},
      {"the first setup writes", [&] {
         object->onConnected(false);
         object->setupDevicePidDictContext(global, on, 1);
       }, 1},
      {"the same value again: nothing", [&] { object->setupDevicePidDictContext(global, on, 2); }, 1},
      {"a changed value writes", [&] { object->setupDevicePidDictContext(global, off, 2); }, 2},
      {"a missing key writes nothing", [&] { object->setupDevicePidDictContext(global, missing, 2); }, 2},
      {"a reconnection that kept the settings writes nothing", [&] {
         object->onConnected(true);
         object->setupDevicePidDictContext(global, off, 1);
       }, 2},
      {"a reconnection that lost them writes the same value again", [&] {
         object->onConnected(false);
         object->setupDevicePidDictContext(global, off, 1);
       }, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(CachedWriter::writes().size(), step.writes);
  }
  EXPECT_EQ(CachedWriter::writes(), (std::vector<std::string>{"true", "false", "false"}));
}

TEST(QB0003FeatureImplementation, SerialNumbersOfLettersAndDigitsOnly) {
  struct Case {
    const char* candidate;
    const char* kept;
  } cases[] = {{"ABC123", "ABC123"}, {"ABC 123", ""}, {"ABC-123", ""}, {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(QB0003FeatureImplementation::acceptedSerialNumber(c.candidate), c.kept) << c.candidate;
}

}  // namespace
