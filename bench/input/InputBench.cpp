// Costs of injection: layout correction of a key code, and the latency from a call of
// the injector to the event leaving its output queue, against the floor of the same
// hand-off to a serial queue's thread without the injector's code.

#include <benchmark/benchmark.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "Platform/input/IOHIDSystemUtils.h"
#include "Platform/input/LayoutCorrection.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/XkbLayout.h"
#include "Platform/runloop/SerialQueue.h"

namespace input {
namespace {

using SteadyClock = std::chrono::steady_clock;

// correctedScanCode on the French layout: a letter that moves (Q), one that stays (C),
// and a code outside the table (Left Arrow).
void CorrectedScanCode(benchmark::State& state) {
  auto layout = XkbLayout::fromNames(RuleNames{"evdev", "pc105", "fr", "", ""});
  if (!layout) {
    state.SkipWithError("no fr keymap");
    return;
  }
  const uint32_t code = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(correctedScanCode(code, layout.get()));
}
BENCHMARK(CorrectedScanCode)->Arg(0x0c)->Arg(0x08)->Arg(0x7b);

// Time stamps of frames arriving in a sink, read by the benchmark's thread.
class StampingSink final : public EventSink {
 public:
  bool available() const override { return true; }
  void writeFrame(VirtualDevice, std::span<const InputEvent> events) override {
    if (events.empty()) return;
    arrived.store(SteadyClock::now().time_since_epoch().count(), std::memory_order_relaxed);
    frames.fetch_add(1, std::memory_order_release);
  }
  std::atomic<uint64_t> frames{0};
  std::atomic<SteadyClock::rep> arrived{0};
};

double percentile(std::vector<double> samples, size_t percent) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[std::min(samples.size() - 1, samples.size() * percent / 100)];
}

// Waits for the sink's next frame; the nanoseconds from `start` to its arrival.
double waitForFrame(const StampingSink& sink, uint64_t before, SteadyClock::time_point start) {
  while (sink.frames.load(std::memory_order_acquire) == before) {
  }
  const auto end = SteadyClock::time_point(SteadyClock::duration(sink.arrived.load(std::memory_order_relaxed)));
  return std::chrono::duration<double, std::nano>(end - start).count();
}

// One key event from the injector's call to the sink (translation, the queue, the
// thread hand-off, the key state, the frame), measured in turns with the floor: the
// same hand-off to a serial queue's thread whose block only stamps the time. Taking
// both in turns gives them the same load of the (shared) machine.
void KeyEventToSinkAgainstFloor(benchmark::State& state) {
  auto owned = std::make_unique<StampingSink>();
  StampingSink* sink = owned.get();
  auto queue = OutputQueue::onOwnThread(std::move(owned));
  runloop::SerialQueue floorThread("bench-floor");
  StampingSink floorSink;
  const InputEvent event{EV_KEY, KEY_C, 1};

  std::vector<double> ours, floor;
  ours.reserve(1 << 20);
  floor.reserve(1 << 20);
  bool down = true;
  for (auto _ : state) {
    uint64_t before = floorSink.frames.load(std::memory_order_acquire);
    auto start = SteadyClock::now();
    floorThread.async([&floorSink, &event] {
      floorSink.writeFrame(VirtualDevice::Keyboard, std::span<const InputEvent>(&event, 1));
    });
    const double floorNs = waitForFrame(floorSink, before, start);

    before = sink->frames.load(std::memory_order_acquire);
    start = SteadyClock::now();
    QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(*queue, 0x08, 0, down);
    const double ourNs = waitForFrame(*sink, before, start);
    down = !down;

    state.SetIterationTime(ourNs / 1e9);
    if (ours.size() < ours.capacity()) {
      ours.push_back(ourNs);
      floor.push_back(floorNs);
    }
  }
  const double p50 = percentile(ours, 50), p99 = percentile(ours, 99);
  const double floorP50 = percentile(floor, 50), floorP99 = percentile(floor, 99);
  state.counters["p50_ns"] = p50;
  state.counters["p99_ns"] = p99;
  state.counters["floor_p50_ns"] = floorP50;
  state.counters["floor_p99_ns"] = floorP99;
  state.counters["ratio_p50"] = floorP50 > 0 ? p50 / floorP50 : 0;
  state.counters["ratio_p99"] = floorP99 > 0 ? p99 / floorP99 : 0;
}
BENCHMARK(KeyEventToSinkAgainstFloor)->UseManualTime();

}  // namespace
}  // namespace input
