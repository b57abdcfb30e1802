// Costs of a diverted wheel's movement, each beside a floor measured in the same run:
//   PostMouseWheelAllFilters   one post through hysteresis, ratchet detection, disturbance
//                              filter and the acceleration curve to a sink that only counts,
//                              beside the same post with no filters (PostMouseWheelNoFilters)
//   WheelToRecordedEvent       one movement through the handler and its injector to the
//                              output queue's recorder (p50 and p99 as counters), beside
//                              the injector's scroll call alone (InjectorScrollToRecordedEvent)
//   Wheel2130EventToRecordedEvent  the ratchet wheel's movement event (as the feature
//                              publishes a wheel report) through the 0x2130 implementation,
//                              its handler and injector to the recorder, beside the two
//                              floors above
//   Wheel2121ReportToInjectedEvent  a high-resolution wheel report at a 1 kHz pace, from the
//                              simulator's loop through the HID layer's reading thread,
//                              the feature and the agent's wheel bridge on the main-thread
//                              executor to the 0x2121 implementation, its handler, the
//                              injector and the recorder (p50 and p99), beside a token
//                              passed along the same thread hand-offs (simulator loop,
//                              reading thread, main loop, back to the measuring thread)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/Utils/MainThreadExecutor.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QB2130FeatureImplementation.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/tests/TestFeatureServices.h"
#include "Platform/defaults/UserDefaults.h"
#include "Mac/Daemon/features/hireswheel/QB2121FeatureImplementation.h"
#include "Mac/Daemon/features/wheel/QBWheelClock.h"
#include "Mac/Daemon/features/tests/TestWheelServices.h"
#include "Mac/Daemon/features/wheel/QBWheelMouseHandler.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Simulator/HiResWheelFeature.h"
#include "bench/support/HandOffChain.h"
#include "bench/support/LatencyPercentiles.h"
#include "bench/support/SimulatedFeatureDevice.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

namespace {

using Clock = std::chrono::steady_clock;

// A wheel clock that moves 10 ms at each reading, so every post sees the same period.
// Trace lines are formatted but go nowhere (the agent's log decides what it keeps).
struct SteppingClocks final : QBWheelClock {
  SteppingClocks() { corv::setTraceSink([](std::string_view, int, std::string_view) {}); }
  ~SteppingClocks() override { corv::setTraceSink(nullptr); }
  std::uint64_t upTimeInNanoSeconds() const override { return upTime += 10'000'000; }

  mutable std::uint64_t upTime = 1'000'000'000;
};

using corv::bench::percentiles;

void postMouseWheel(benchmark::State& state, bool withFilters) {
  SteppingClocks clocks;
  agent_testing::TestWheelServices wheels(clocks);
  const defaults::UserDefaults noTuning("com.corvane.tarsel", "");
  const auto made = withFilters ? QBWheelMouseHandler::initWithFilters(wheels, noTuning)
                                : std::make_unique<QBWheelMouseHandler>(wheels);
  QBWheelMouseHandler& handler = *made;
  std::size_t posts = 0;
  handler.setScrollSink([&](const QBWheelMouseHandler::ScrollPost& post) {
    posts += 1;
    benchmark::DoNotOptimize(post.y);
  });
  handler.setWheelMultiplier(8);
  int direction = 1;
  for (auto _ : state) {
    handler.postMouseWheelHorizontalAccelerateScrollphasePcountPnum(direction, 0, true, 0, 1, 0);
    if (posts % 64 == 0) direction = -direction;
  }
  state.counters["posts"] = static_cast<double>(posts);
}

void BM_PostMouseWheelAllFilters(benchmark::State& state) { postMouseWheel(state, true); }
void BM_PostMouseWheelNoFilters(benchmark::State& state) { postMouseWheel(state, false); }
BENCHMARK(BM_PostMouseWheelAllFilters);
BENCHMARK(BM_PostMouseWheelNoFilters);

// Movement (or a bare scroll call) to the recorder, on the output queue of a manual loop
// (the agent's main loop).
template <class Post>
void toRecordedEvent(benchmark::State& state, Post post) {
  SteppingClocks clocks;
  runloop::ManualRunLoop loop;
  runloop::RunLoop::setMain(&loop);
  auto owned = std::make_unique<input::RecordingSink>();
  input::RecordingSink* sink = owned.get();
  input::OutputQueue queue(loop, std::move(owned));
  agent_testing::TestWheelServices wheels(queue, clocks);
  const defaults::UserDefaults noTuning("com.corvane.tarsel", "");
  QBWheelMouseHandler handler(wheels, noTuning);
  const input::PlainInjectorFactory injectors(queue);
  input::QBInjector injector(0, 3.0, 3.0, nullptr, injectors.sharedState(), queue);
  std::vector<double> nanoseconds;
  for (auto _ : state) {
    const std::size_t before = sink->size();
    const auto start = Clock::now();
    post(handler, injector, clocks, queue);
    loop.runUntilIdle();
    nanoseconds.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    if (sink->size() == before) state.SkipWithError("nothing recorded");
    if (sink->size() > 100000) sink->clear();
  }
  percentiles(state, nanoseconds);
  runloop::RunLoop::setMain(nullptr);
}

void BM_WheelToRecordedEvent(benchmark::State& state) {
  toRecordedEvent(state, [](QBWheelMouseHandler& handler, input::QBInjector&, const QBWheelClock&, input::OutputQueue&) {
    handler.OnMouseWheelWithPeriodDeltaVDeltaH(1, 3, 0);
  });
}
void BM_InjectorScrollToRecordedEvent(benchmark::State& state) {
  toRecordedEvent(state, [](QBWheelMouseHandler&, input::QBInjector& injector, const QBWheelClock& clock,
                            input::OutputQueue&) {
    injector.InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresisYFixedLineFactor(
        0, 12.0, 0, 0.4, 0, 0, clock.upTimeInNanoSeconds(), false, true, 1.0);
  });
}
BENCHMARK(BM_WheelToRecordedEvent);
BENCHMARK(BM_InjectorScrollToRecordedEvent);

// The agent may post input (as where /dev/uinput is writable).
class ApprovedServices : public agent_testing::TestFeatureServices {
 public:
  using TestFeatureServices::TestFeatureServices;
  bool isAccessibilityApproved() override { return true; }
  bool isPhotoshopUnderMouseCursor() override { return false; }
  Observer observeModifierFlags(std::function<void()>) override { return nullptr; }
};

void BM_Wheel2130EventToRecordedEvent(benchmark::State& state) {
  const agent_testing::TemporarySettingsStore settings;
  // The device object's own loop (its wheel scrolls through the recorder's queue).
  runloop::ManualRunLoop objectLoop;
  // The device object's wheel scrolls to the recorder's queue, made with the first event.
  QBDravikDevice::Pointer device;
  std::unique_ptr<QB2130FeatureImplementation> wheel;
  std::unique_ptr<QB2130EventsListener> listener;
  std::shared_ptr<agent_testing::TestWheelServices> handed;
  toRecordedEvent(state, [&](QBWheelMouseHandler&, input::QBInjector&, const QBWheelClock& clock,
                             input::OutputQueue& queue) {
    if (!wheel) {
      handed = std::make_shared<agent_testing::TestWheelServices>(queue, clock);
      device = QBDravikDevice::initWithPidUnitId(
          0x2B0A3, 1,
          agent_testing::testWiring(*settings, {}, std::make_shared<ApprovedServices>(objectLoop), nullptr, nullptr,
                                    handed));
      wheel = std::make_unique<QB2130FeatureImplementation>(*device);
      wheel->onConnected(false);  // no feature to divert: the handler is made all the same
      wheel->setupDevicePidDictContext({}, plist::Dictionary{{"scrollDirectionNatural", false}, {"scrollingSpeed", 61}},
                                       0);
      listener = std::make_unique<QB2130EventsListener>(wheel.get());
    }
    listener->onWheelMovement(3, 0);
  });
  listener.reset();
  wheel.reset();
  device.reset();
}
BENCHMARK(BM_Wheel2130EventToRecordedEvent);

// Runs `block` on `loop` and waits for it.
void onLoop(runloop::RunLoop& loop, const std::function<void()>& block) {
  std::promise<void> done;
  loop.perform([&] {
    block();
    done.set_value();
  });
  done.get_future().wait();
}

void BM_Wheel2121ReportToInjectedEvent(benchmark::State& state) {
  corv::setTraceSink([](std::string_view, int, std::string_view) {});
  corv::bench::SimulatedFeatureDevice rig(
      {sim::hiResWheelFeature(std::make_shared<sim::Guarded<sim::HiResWheelState>>())});
  auto feature = std::dynamic_pointer_cast<vurov::IFeature2121HiResWheel>(rig.device->feature_by_id(0x2121));
  if (!feature) {
    state.SkipWithError("the simulated wheel feature is missing");
    corv::setTraceSink(nullptr);
    return;
  }
  // The agent's main loop on a thread of its own.
  runloop::AsioRunLoop mainLoop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  runloop::RunLoop::setMain(&mainLoop);
  std::thread mainThread([&] { mainLoop.run(); });
  // The synthetic input, on the main loop; the device object's wheel services post to it.
  input::RecordingSink* sink = nullptr;
  std::unique_ptr<input::OutputQueue> queue = input::recordingQueue(mainLoop, sink);
  const agent_testing::TemporarySettingsStore settings;
  const SystemWheelClock upTime;
  const auto services = std::make_shared<ApprovedServices>(mainLoop);
  const DeviceObjectWiring wiring = agent_testing::testWiring(
      *settings, {}, services, nullptr, nullptr, std::make_shared<agent_testing::TestWheelServices>(*queue, upTime));

  QBDravikDevice::Pointer device;
  std::unique_ptr<QB2121FeatureImplementation> wheel;
  std::shared_ptr<QB2121EventsListener> listener;
  onLoop(mainLoop, [&] {
    device = QBDravikDevice::initWithPidUnitId(0x24082, 1, wiring);
    wheel = std::make_unique<QB2121FeatureImplementation>(*device);
    wheel->onConnected(false);  // the device object has no library device: the handler alone
    wheel->setupDevicePidDictContext(
        {}, plist::Dictionary{{"scrollDirectionNatural", false}, {"scrollingSpeed", 61}, {"smoothScrolling", false}}, 0);
    // The wheel's report bridge as the implementation subscribes it: on the main loop.
    listener = std::make_shared<QB2121EventsListener>(wheel.get());
    static_cast<vurov::Subscriber<vurov::IIFeature2121HiResWheel::Report>&>(*listener).subscribe(
        std::static_pointer_cast<vurov::Producer<vurov::IIFeature2121HiResWheel::Report>>(feature),
        vurov::weak_executor(services->mainThreadExecutor(), std::weak_ptr<void>(listener)));
  });

  // One notch up in low resolution.
  const sim::Bytes report = rig.model->makeReport(rig.model->indexOf(0x2121), 0, sim::Bytes{0x01, 0x00, 0x01, 0, 0});
  corv::bench::HandOffChain floorChain({0, 1, 2});
  std::vector<double> path, floor;
  auto next = Clock::now();
  for (auto _ : state) {
    next += std::chrono::milliseconds(1);
    std::this_thread::sleep_until(next);
    const std::size_t before = sink->size();
    const auto sent = Clock::now();
    rig.simulated->send(report);
    if (!sink->waitForCount(before + 1, std::chrono::seconds(10))) {
      state.SkipWithError("no event recorded");
      break;
    }
    path.push_back(corv::bench::micros(Clock::now() - sent));
    floor.push_back(corv::bench::micros(floorChain.trip()));
    if (sink->size() > 100000) sink->clear();
  }
  corv::bench::reportAgainstFloor(state, path, floor);

  onLoop(mainLoop, [&] {
    static_cast<vurov::Subscriber<vurov::IIFeature2121HiResWheel::Report>&>(*listener).unsubscribe(
        std::static_pointer_cast<vurov::Producer<vurov::IIFeature2121HiResWheel::Report>>(feature));
    listener.reset();
    wheel.reset();
    device.reset();
  });
  // Work already handed to the main loop ends before the loop does.
  onLoop(mainLoop, [] {});
  mainLoop.stop();
  mainThread.join();
  queue.reset();
  runloop::RunLoop::setMain(nullptr);
  corv::setTraceSink(nullptr);
}
BENCHMARK(BM_Wheel2121ReportToInjectedEvent)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
