// Zooming with the wheel while a control is held, against simulated mice: the wheel's
// movements become the magnification gesture once they add up to the start threshold, the
// wheel scrolls again after the release (no movement reaches the action then), and over
// Photoshop Alt is held while the wheel keeps scrolling finely.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/QueuedActionInjector.h"
#include "Mac/Daemon/actions/ScrollWheelZoomAction.h"
#include "Mac/Daemon/actions/tests/DeviceTaskRegistryWiring.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Mac/Daemon/features/hireswheel/QB2121FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/input/UnavailableOutput.h"
#include "Simulator/HiResWheelFeature.h"
#include "Simulator/RatchetWheelFeature.h"
#include "Mac/Daemon/features/tests/RecordingWheelServices.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

// Zoom gestures as the injectors build them.
class RecordingGestures : public input::GestureTranslator {
 public:
  // Keeps the raw event, so a test can read single fields such as the state, or have take() render
  // the whole list as text.
  void postGestureEvent(const input::GestureEvent& e) override { events.push_back(e); }
  // Renders the events recorded since the last call and empties the list, so a later check of
  // `events` sees only what came after.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    for (const auto& e : events) {
      std::ostringstream line;
      // Rounded to five decimals so that floating-point noise in a computed scale cannot break the
      // exact string comparison.
      line << "zoom " << e.state << " mask " << e.swipeMask << " scale " << std::round(e.scaleFactor * 1e5) / 1e5;
      out.push_back(line.str());
    }
    events.clear();
    return out;
  }
  std::vector<input::GestureEvent> events;
};

// Plain injectors on `queue` whose system gesture events go to `recorder`.
input::QBInjectorFactory recordingInjectors(input::OutputQueue& queue, std::shared_ptr<RecordingGestures> recorder) {
  // Each injector the factory builds gets the same recorder, so gestures from different injectors
  // land in one list in the order they were posted. The lambda holds the recorder by shared
  // pointer, which keeps it alive as long as the factory.
  return input::QBInjectorFactory(
      queue, std::make_shared<input::InjectorSharedState>([] { return runloop::Clock::now(); }),
      [recorder](double unit, double width, double height, input::QBGestureLogger*,
                 std::shared_ptr<input::InjectorSharedState> shared, input::OutputQueue& output) {
        auto injector = std::make_unique<input::QBInjector>(unit, width, height, nullptr, std::move(shared), output);
        injector->setGestureTranslator(recorder);
        return injector;
      });
}

// Reports enter through the simulated mouse, and each movement ends up in one of two lists:
// `scrolls` when the wheel's own handler took it, `gestures` when the action did. The tests tell
// who held the wheel by which list grew.
class ScrollWheelZoom : public agent_testing::FeatureScenarioRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override { return agent_testing::deviceTaskRegistryWiring(); }
  ScrollWheelZoom() : FeatureScenarioRig("scroll-wheel-zoom") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    // Needs the queue, and has to be in place before a test connects its mouse.
    wheelServices = std::make_shared<agent_testing::TestWheelServices>(*queue, wheelClock);
  }
  void TearDown() override {
    // The action goes first, because a failed assertion can leave a test before release() and so
    // leave it held. The device objects follow, and the queue they were built on comes after both.
    action.reset();
    connected.reset();
    queue.reset();
    FeatureScenarioRig::TearDown();
  }

  // Null when the model does not yield this implementation, so callers assert the result before
  // using it. The sink installed here collects the handler's scrolls in `scrolls`.
  QB2121FeatureImplementation* connectHiResMouse() {
    model = makeModel(0x4082, {sim::hiResWheelFeature(hiRes)});
    auto* impl = connectedImplementation<QB2121FeatureImplementation>(model);
    if (impl) {
      connected->onConnected(false);
      impl->setupDevicePidDictContext({}, plist::Dictionary{{"scrollingSpeed", 61}}, 0);
      impl->mouseWheelHandler()->setScrollSink([this](const QBWheelMouseHandler::ScrollPost& post) {
        scrolls.push_back(post);
      });
    }
    return impl;
  }
  // A wheel report, waited for until the wheel handed it to the handler or the action.
  void turn(std::int16_t deltaV, bool high) {
    // The sum of both lists grows whichever side takes the report. A turn that yields neither a
    // scroll nor a gesture fails here: a first high resolution turn of 1 during a zoom stays below
    // the start threshold, so such small steps are tested by calling the action directly instead.
    const std::size_t before = scrolls.size() + gestures->events.size();
    // The first byte carries the resolution bit 0x10 and a period count of 1, then the vertical
    // movement follows, high byte first. A deltaV of -2 is 0xFFFE and goes out as 0xFF, 0xFE. The
    // horizontal movement stays 0.
    const std::uint8_t payload[] = {static_cast<std::uint8_t>((high ? 0x10 : 0) | 1),
                                    static_cast<std::uint8_t>(static_cast<std::uint16_t>(deltaV) >> 8),
                                    static_cast<std::uint8_t>(deltaV & 0xFF), 0, 0};
    send(model.device->makeReport(model.device->indexOf(sim::kFeatureHiResWheel), 0x00, payload));
    upTime += 200'000'000;
    ASSERT_TRUE(runMainUntil([&] { return scrolls.size() + gestures->events.size() > before; }))
        << "the wheel's report reached neither the wheel's handler nor the action";
  }
  // Makes a new action for each press and keeps it in `action`, since the release must reach the
  // same object that took the wheel. The connected device is passed along because the action finds
  // the wheel to take over through it.
  void press() {
    action = agent_testing::actionsWithDeviceActions().actionClassForTask(50)->newAction(actions);
    action->executeActionKeyPressWithData({}, connected.get(), true, 0xC4);
  }
  // The release has to run before the reset, as it ends the gesture and gives the wheel back.
  // Afterwards `action` is null.
  void release() {
    action->executeActionKeyPressWithData({}, connected.get(), false, 0);
    action.reset();
  }

  std::shared_ptr<sim::Guarded<sim::HiResWheelState>> hiRes = std::make_shared<sim::Guarded<sim::HiResWheelState>>();
  Model model;
  std::shared_ptr<RecordingGestures> gestures = std::make_shared<RecordingGestures>();
  // Filled in by the initializer of `queue` below, so it must be declared before it: declared
  // after, its own nullptr would overwrite the pointer.
  input::RecordingSink* sink = nullptr;
  std::unique_ptr<input::OutputQueue> queue = input::recordingQueue(mainLoop, sink);
  QueuedActionInjector keys{*queue};  // the agent's kind, on the queue above
  ClipboardPaste clipboardPaste;
  const ActionPlatform actionPlatform;
  const LinuxChords chords{plist::Value(), ""};
  agent_testing::RecordingMicrophoneMuting microphones;
  agent_testing::RecordingWheelServices wheels;
  // Outlives the action made with it.
  input::NoDesktopCommands desktop;
  // The action's injectors: their zoom gestures go to the recorder above.
  const input::QBInjectorFactory injectors = recordingInjectors(*queue, gestures);
  LiveDeviceObjects devices;
  const device_strings::Lookup texts = agent_testing::noTranslations();
  // Members are initialized in declaration order, so this stays below everything it is made from
  // and above the action that uses it.
  const ActionContext actions{keys,   clipboardPaste, actionPlatform, chords, microphones,
                              wheels, desktop,        injectors,      texts, devices, mainLoop};
  std::unique_ptr<QBActionProtocol> action;
  std::vector<QBWheelMouseHandler::ScrollPost> scrolls;
};

TEST_F(ScrollWheelZoom, MovementsBecomeTheZoomGestureUntilTheRelease) {
  auto* impl = connectHiResMouse();
  ASSERT_TRUE(impl);
  press();
  EXPECT_EQ(impl->swizzledWheelHandler(), dynamic_cast<QB2121EventsProtocol*>(action.get()));
  turn(1, false);  // one notch counts 8: the gesture starts at once
  turn(2, true);
  turn(-2, false);
  EXPECT_TRUE(scrolls.empty());
  release();
  // States 1, 2 and 4 are the start, a change and the end. Mask 16 goes with the upward movements
  // and 32 with the negative one, while the end has mask 16 and scale 0 even though the last
  // movement was negative.
  EXPECT_EQ(gestures->take(), (std::vector<std::string>{"zoom 1 mask 16 scale 0.1", "zoom 2 mask 16 scale 0.0625",
                                                        "zoom 2 mask 32 scale -0.05", "zoom 4 mask 16 scale 0"}));
  EXPECT_EQ(impl->swizzledWheelHandler(), nullptr);
  // With the action gone, the same kind of turn reaches the scroll sink again. take() has emptied
  // the gesture list, so the check below covers this turn alone.
  turn(2, false);
  EXPECT_EQ(scrolls.size(), 1u);
  EXPECT_TRUE(gestures->events.empty());
}

// Steps one by one, as the wheel hands them over: which start the gesture and what it
// injects.
TEST(ScrollWheelZoomSteps, TheGestureStartsAtFiveUnitsOneWay) {
  // Each row is one press, its steps and a release. Empty `states` means that a gesture that never
  // started gets no end either.
  struct Row {
    const char* what;
    std::vector<std::pair<bool, int>> steps;  // high resolution, vertical steps
    std::vector<int> states;                  // of the injected events, the release's end included
  };
  // The units add up with their sign until they reach five. Six steps of 1 give 4 after the
  // fourth, start at 5 and change once more at the sixth, hence 1, 2, 4. The steps 3, -3, 0 never
  // get past 3, and 4, 0, 1 starts on the last step.
  const Row rows[] = {
      {"one notch", {{false, 1}}, {1, 4}},
      {"high resolution steps of 1 start at the fifth", {{true, 1}, {true, 1}, {true, 1}, {true, 1}, {true, 1}, {true, 1}},
       {1, 2, 4}},
      {"steps that cancel out never start it", {{true, 3}, {true, -3}, {true, 0}}, {}},
      {"zero steps before the start do not start it", {{true, 4}, {true, 0}, {true, 1}}, {1, 4}},
  };
  RecordingActionInjector keys;
  ClipboardPaste clipboardPaste;
  const ActionPlatform actionPlatform;
  const LinuxChords chords{plist::Value(), ""};
  agent_testing::RecordingMicrophoneMuting microphones;
  agent_testing::RecordingWheelServices wheels;
  input::NoDesktopCommands desktop;
  input::UnavailableOutput nowhere("the zoom steps' injectors");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A recorder, context and action for each row, so no units or events carry over from the row
    // before.
    auto recorder = std::make_shared<RecordingGestures>();
    const input::QBInjectorFactory injectors = recordingInjectors(nowhere.queue(), recorder);
    LiveDeviceObjects devices;
    const device_strings::Lookup texts = agent_testing::noTranslations();
    runloop::ManualRunLoop loop;
    const ActionContext actions{keys,   clipboardPaste, actionPlatform, chords, microphones,
                                wheels, desktop,        injectors,      texts, devices, loop};
    QBScrollWheelZoomAction action(actions);
    action.executeActionKeyPressWithData({}, nullptr, true, 0xC4);  // no wheel to hold: nothing redirected
    EXPECT_FALSE(action.redirecting());
    for (const auto& [high, steps] : row.steps) action.onWheelMovementPeriodDeltaVDeltaH(high, 1, steps, 0);
    action.executeActionKeyPressWithData({}, nullptr, false, 0);
    std::vector<int> states;
    for (const auto& e : recorder->events) states.push_back(e.state);
    EXPECT_EQ(states, row.states);
  }
}

TEST_F(ScrollWheelZoom, OverPhotoshopAltIsHeldAndTheWheelScrollsFinely) {
  auto* impl = connectHiResMouse();
  ASSERT_TRUE(impl);
  // Set before the press, which is when the action settles whether it takes the wheel over.
  services->photoshopUnderCursor = true;
  press();
  EXPECT_EQ(impl->swizzledWheelHandler(), nullptr);
  turn(1, false);
  ASSERT_EQ(scrolls.size(), 1u);
  release();
  EXPECT_TRUE(gestures->events.empty());
  // The keys pass through the output queue, so the main loop has to run before they show up in the
  // sink. Waiting for Alt's release is enough, as its press is posted earlier.
  ASSERT_TRUE(runMainUntil([&] {
    const auto keys = sink->describe();
    return std::find(keys.begin(), keys.end(), "kbd KEY_LEFTALT 0") != keys.end();
  }));
  const auto keys = sink->describe();
  const auto down = std::find(keys.begin(), keys.end(), "kbd KEY_LEFTALT 1");
  const auto up = std::find(keys.begin(), keys.end(), "kbd KEY_LEFTALT 0");
  // Both iterators point into the one copy taken above. A missing press would be end(), which is
  // not before `up`, so the check fails in that case too.
  EXPECT_LT(down, up);
}

TEST_F(ScrollWheelZoom, TheRatchetWheelIsTakenOverWhenThereIsNoHighResolutionWheel) {
  auto ratchet = std::make_shared<sim::Guarded<sim::RatchetWheelState>>();
  // The model has the ratchet wheel as its only wheel feature, so the action must fall back to the
  // other events interface it implements.
  model = makeModel(0x4082, {sim::ratchetWheelFeature(ratchet)});
  auto* impl = connectedImplementation<QB2130FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  press();
  EXPECT_EQ(impl->swizzledWheelHandler(), dynamic_cast<QB2130EventsProtocol*>(action.get()));
  release();
  EXPECT_EQ(impl->swizzledWheelHandler(), nullptr);
}

}  // namespace
