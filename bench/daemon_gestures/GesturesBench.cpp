// Costs of the gesture code, each beside a floor measured in the same run:
//   GestureReportToInjectedEvent*  a thumbwheel report handed from a device-library thread
//                        to the main loop, through the gesture button, the tab handler's
//                        lock and step, to the output queue's thread and its recorder
//                        (p50 and p99 as counters), beside the same two hand-offs with no
//                        work (GestureReportToInjectedEventFloor)
//   EngineTick60Hz*      one pacing tick of the two-finger scroll engine while a scroll
//                        runs (a report, a step, the injector), beside a loop tick that runs
//                        an empty timer (EngineTick60HzFloor)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "Mac/Daemon/actions/QueuedActionInjector.h"
#include "Mac/Daemon/gestures/tests/BuiltInHandlerTable.h"
#include "Mac/Daemon/gestures/QB650xGesture_2FingerScroll.h"
#include "Mac/Daemon/gestures/QB6501GestureButton.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"
#include "Mac/Daemon/gestures/tests/FakeGestureFeature.h"
#include "Platform/input/Log.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/runloop/SerialQueue.h"
#include "bench/support/QueueHopFloor.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace gesturetest;

using corv::bench::percentiles;

void quiet() {
  input::setLogSink([](input::LogLevel, std::string_view, std::string_view) {});
}

void GestureReportToInjectedEventFloor(benchmark::State& state) { corv::bench::timeMainToOutputQueueHops(state); }
BENCHMARK(GestureReportToInjectedEventFloor)->UseRealTime();

void GestureReportToInjectedEvent(benchmark::State& state) {
  quiet();
  auto ownedSink = std::make_unique<input::RecordingSink>();
  input::RecordingSink* sink = ownedSink.get();
  auto queue = input::OutputQueue::onOwnThread(std::move(ownedSink));
  const input::PlainInjectorFactory injectors(*queue);
  // The handlers post their keys through the device's action injector, as the agent's do.
  QueuedActionInjector actionInjector(*queue);
  runloop::SerialQueue main("bench-main");
  Journal journal;
  journal.enabled = false;
  RecordingDevice device(main.loop(), journal);
  device.injectors = &injectors;
  device.actionInjector = &actionInjector;
  FakeGestureFeature feature(journal);
  std::unique_ptr<QB6501GestureButton> button;
  main.sync([&] {
    device.properties = gestureButtonTaskTypes();
    device.settings = gestureButtonSettings(400, 302);  // the thumbwheel switches tabs
    device.settings->set("horizontalDirectionNatural", true);
    device.settings->set("thumbwheelSensitivity", 100);
    button = std::make_unique<QB6501GestureButton>(device, main.loop(), agent_testing::builtInHandlerTable());
    button->setFeature(&feature);
    button->onConnected(false);
    button->setupDevice(*device.settings, 0);
  });
  std::vector<double> samples;
  for (auto _ : state) {
    main.sync([&] { button->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(1, 46, 1, 1, 0, 0, 0, 0); });
    const std::size_t before = sink->size();
    const auto start = Clock::now();
    // 2 counts of the wheel are 27 after scaling: past the tab handler's start threshold
    // of 20, a lock and its first step (Control+Tab).
    main.loop().perform([&] { button->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(1, 46, 2, 1, 2, 0, 0, 0); });
    sink->waitForCount(before + 1);
    samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    sink->waitForCount(before + 4);
    main.sync([&] {
      button->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(1, 46, 3, 1, 0, 0, 0, 0);
      button->completeGestureInProgress();
    });
  }
  percentiles(state, samples);
  main.sync([&] { button.reset(); });
}
BENCHMARK(GestureReportToInjectedEvent)->UseRealTime();

void EngineTick60HzFloor(benchmark::State& state) {
  runloop::ManualRunLoop loop;
  int ticks = 0;
  auto timer = loop.addTimer(std::chrono::microseconds(16600), [&] { ++ticks; }, std::chrono::microseconds(16600));
  for (auto _ : state) loop.advance(std::chrono::microseconds(16600));
  benchmark::DoNotOptimize(ticks);
  timer->cancel();
}
BENCHMARK(EngineTick60HzFloor);

void EngineTick60Hz(benchmark::State& state) {
  quiet();
  runloop::ManualRunLoop loop;
  auto ownedSink = std::make_unique<input::RecordingSink>();
  input::RecordingSink* sink = ownedSink.get();
  input::OutputQueue queue(loop, std::move(ownedSink));
  const input::PlainInjectorFactory injectors(queue);
  QB650xGesture_2FingerScroll engine(loop, injectors, 2, 2, 2, 800, 800);
  engine.onGestureScrollEventEventTypeDxDyPeriod(0, 1, 0, 90, 8);
  for (auto _ : state) {
    engine.onGestureScrollEventEventTypeDxDyPeriod(0, 2, 0, 90, 8);
    loop.advance(std::chrono::microseconds(16600));
    if (sink->size() > 10000) sink->clear();
  }
  engine.stopPendingGesture();
}
BENCHMARK(EngineTick60Hz);

}  // namespace

