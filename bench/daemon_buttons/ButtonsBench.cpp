// Costs of a diverted control's press, each beside a floor measured in the same run:
//   PressToRecordedEvent*  a key report handed from a device-library thread to the main
//                          loop, through the key-change handling, the registry and the copy
//                          action to the injector's output queue thread and its recorder
//                          (p50 and p99 as counters), beside the same three hand-offs with
//                          no work (PressToRecordedEventFloor) and beside the injector's
//                          part alone (PressToRecordedEventInjectorOnly)
//   ThousandPresses        1000 presses and releases of a copy control on a fake clock; the
//                          counter "chords" must equal 1000 (each press types Ctrl+C once)
//   SettingsPass20*        a settings pass that changes all 20 controls of a device,
//                          beside copying the settings it applies

#include <benchmark/benchmark.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/QueuedActionInjector.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Mac/Daemon/buttons/QB1B04DivertedControls.h"
#include "Mac/Daemon/buttons/tests/DivertedControlsTestDoubles.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/runloop/SerialQueue.h"
#include "bench/support/QueueHopFloor.h"
#include "Mac/Daemon/features/tests/RecordingWheelServices.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kControl = 0x50;  // the first control of copySettings()

using corv::bench::percentiles;

// Runs tasks the way the device object does (stateless ones at once).
class RunningHost : public RecordingControlsFeatureHost {
 public:
  // The queue must outlive the host.
  explicit RunningHost(input::OutputQueue& queue) : injector_(queue), injectors_(queue) {}
  bool executeAction(std::int32_t taskId, const AssignmentData& data, std::uint32_t controlId, bool, bool) override {
    const QBActionClass* actionClass = registry.actionClassForTask(taskId);
    if (!actionClass || !actionClass->isStateLess()) return false;
    actionClass->executeActionWithData(actions_, data, nullptr, static_cast<std::int32_t>(controlId));
    return true;
  }
  void terminateAction(std::int32_t, std::uint32_t) override {}

 private:
  // The agent's kind of injector, on the bench's output queue.
  QueuedActionInjector injector_;
  ClipboardPaste clipboardPaste_;
  const ActionPlatform actionPlatform_;
  const LinuxChords chords_{plist::Value(), "GNOME"};
  agent_testing::RecordingMicrophoneMuting microphones_;
  agent_testing::RecordingWheelServices wheels_;
  input::NoDesktopCommands desktop_;
  const input::PlainInjectorFactory injectors_;
  LiveDeviceObjects devices_;
  const device_strings::Lookup texts_ = agent_testing::noTranslations();
  runloop::ManualRunLoop loop_;
  const ActionContext actions_{injector_, clipboardPaste_, actionPlatform_, chords_,
                               microphones_, wheels_, desktop_, injectors_, texts_, devices_, loop_};
};

plist::Value copySettings(std::uint32_t controls, std::int32_t task) {
  plist::Value preferences = plist::Value::dict({});
  for (std::uint32_t control = 0x50; control < 0x50 + controls; ++control) {
    char key[16];
    std::snprintf(key, sizeof key, "0x%02x", control);
    preferences.set(key, plist::Value::dict({{"currentAssignment", task}, {"name", "made-up control"}}));
  }
  return plist::Value::dict({{"controlIDPreferences", preferences},
                             {"virtualHorizontalScroll", false},
                             {"scrollDirectionNatural", false},
                             {"scrollingSpeed", 40}});
}

// ---- key report to recorded event ----------------------------------------------------------

// Trace lines go nowhere (the agent's log with tracing off); they are still formatted.
void quietTraces() {
  corv::setTraceSink([](std::string_view, int, std::string_view) {});
}

void PressToRecordedEventFloor(benchmark::State& state) { corv::bench::timeMainToOutputQueueHops(state); }
BENCHMARK(PressToRecordedEventFloor)->UseRealTime();

void PressToRecordedEvent(benchmark::State& state) {
  quietTraces();
  auto ownedSink = std::make_unique<input::RecordingSink>();
  input::RecordingSink* sink = ownedSink.get();
  auto queue = input::OutputQueue::onOwnThread(std::move(ownedSink));
  runloop::SerialQueue main("bench-main");
  RunningHost host(*queue);
  FakeSpecialKeys feature;
  feature.add(kControl, 0);
  std::unique_ptr<QB1B04DivertedControls> keys;
  main.sync([&] {
    keys = std::make_unique<QB1B04DivertedControls>(host, main.loop(), nullptr);
    keys->onConnected(&feature, false);
    keys->setupDevice(copySettings(1, 801), plist::Value());
  });
  std::vector<double> samples;
  std::size_t expected = 0;
  bool pressed = false;
  for (auto _ : state) {
    const QB1B04DivertedControls::ControlIds report =
        pressed ? QB1B04DivertedControls::ControlIds{0, 0, 0, 0} : QB1B04DivertedControls::ControlIds{kControl, 0, 0, 0};
    const bool press = !pressed;
    pressed = !pressed;
    const std::size_t before = sink->size();
    const auto start = Clock::now();
    main.loop().perform([&keys, report] { keys->onKeyChange(report); });
    if (press) {
      // Ctrl down, C down, C up, Ctrl up.
      expected = before + 1;
      sink->waitForCount(expected);
      samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
      sink->waitForCount(expected + 3);
    } else {
      main.sync([] {});
      samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
  }
  // Only the presses reach the recorder; a release runs nothing for a stateless task.
  std::vector<double> pressSamples;
  for (std::size_t i = 0; i < samples.size(); i += 2) pressSamples.push_back(samples[i]);
  percentiles(state, pressSamples);
  main.sync([&] { keys.reset(); });
}
BENCHMARK(PressToRecordedEvent)->UseRealTime();

// ---- 1000 presses ------------------------------------------------------------------------------

void ThousandPresses(benchmark::State& state) {
  quietTraces();
  std::size_t chords = 0;
  for (auto _ : state) {
    runloop::ManualRunLoop loop;
    auto ownedSink = std::make_unique<input::RecordingSink>();
    input::RecordingSink* sink = ownedSink.get();
    input::OutputQueue queue(loop, std::move(ownedSink));
    RunningHost host(queue);
    FakeSpecialKeys feature;
    feature.add(kControl, 0);
    QB1B04DivertedControls keys(host, loop, nullptr);
    keys.onConnected(&feature, false);
    keys.setupDevice(copySettings(1, 801), plist::Value());
    for (int i = 0; i < 1000; ++i) {
      keys.onKeyChange({kControl, 0, 0, 0});
      keys.onKeyChange({0, 0, 0, 0});
    }
    loop.runUntilIdle();
    chords = 0;
    for (const input::RecordedEvent& recorded : sink->events()) {
      if (recorded.event.type == EV_KEY && recorded.event.code == KEY_C && recorded.event.value == 1) ++chords;
    }
  }
  state.counters["chords"] = static_cast<double>(chords);
  if (chords != 1000) state.SkipWithError("1000 presses did not type 1000 chords");
}
BENCHMARK(ThousandPresses)->Unit(benchmark::kMillisecond);

// ---- settings pass ---------------------------------------------------------------------------

void SettingsPass20Floor(benchmark::State& state) {
  const plist::Value first = copySettings(20, 801), second = copySettings(20, 73);
  bool flip = false;
  for (auto _ : state) {
    plist::Value copy = flip ? first : second;
    flip = !flip;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(SettingsPass20Floor);

void SettingsPass20(benchmark::State& state) {
  quietTraces();
  runloop::ManualRunLoop loop;
  input::UnavailableOutput nowhere("a settings pass posts nothing");
  RunningHost host(nowhere.queue());
  FakeSpecialKeys feature;
  for (std::uint32_t control = 0x50; control < 0x50 + 20; ++control) feature.add(control, 0x01);
  QB1B04DivertedControls keys(host, loop, nullptr);
  keys.onConnected(&feature, false);
  const plist::Value first = copySettings(20, 801), second = copySettings(20, 73);
  bool flip = false;
  for (auto _ : state) {
    keys.setupDevice(flip ? first : second, plist::Value());
    flip = !flip;
    feature.writes.clear();
  }
}
BENCHMARK(SettingsPass20);

}  // namespace

namespace {
// The injector's part alone: the chord posted from the main loop straight to the output
// queue, with the same hand-offs as the press; the difference to PressToRecordedEvent is
// the cost of key-change handling, registry and action.
void PressToRecordedEventInjectorOnly(benchmark::State& state) {
  auto ownedSink = std::make_unique<input::RecordingSink>();
  input::RecordingSink* sink = ownedSink.get();
  auto queue = input::OutputQueue::onOwnThread(std::move(ownedSink));
  runloop::SerialQueue main("bench-main");
  QueuedActionInjector injector(*queue);
  std::vector<double> samples;
  for (auto _ : state) {
    const std::size_t before = sink->size();
    const auto start = Clock::now();
    main.loop().perform([&injector] {
      injector.postKeyboardEvent(8, ActionInjector::kControl, true);
      injector.postKeyboardEvent(8, ActionInjector::kControl, false);
    });
    sink->waitForCount(before + 1);
    samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    sink->waitForCount(before + 4);
  }
  percentiles(state, samples);
}
BENCHMARK(PressToRecordedEventInjectorOnly)->UseRealTime();
}  // namespace
