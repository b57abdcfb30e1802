// Reading a gesture descriptor of 200 fields (25 gestures of 8 fields, 26 pages with the
// end marker) into the gesture table through a new device object: cold, every page asked
// of the simulated device over the HID layer; cached, every page answered from the
// persistent feature cache that an earlier device object wrote. The floor is 26 trips of
// a token along the hand-offs of one request (caller, a loop thread, a reading thread,
// caller) without the library; both reads are reported as ratios to it.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "CrossPlatform/vurov/Source/Feature6501Gestures.h"
#include "Simulator/GesturesFeature.h"
#include "bench/support/HandOffChain.h"
#include "bench/support/SimulatedFeatureDevice.h"
#include "bench/support/LatencyPercentiles.h"

namespace {

using corv::bench::Clock;
using corv::bench::micros;
using corv::bench::percentile;

constexpr size_t kGestures = 25;
constexpr size_t kPages = 26;

std::shared_ptr<sim::Guarded<sim::GesturesState>> descriptorOf200Fields() {
  auto state = std::make_shared<sim::Guarded<sim::GesturesState>>();
  state->change([](sim::GesturesState& s) {
    for (uint16_t g = 0; g < kGestures; ++g) {
      // Two specs, two parameters, an id prefix, a task, an action, the gesture.
      s.descriptor.insert(s.descriptor.end(), {0x4101, 0x4202, 0x2201, 0x3102, 0x0200, 0x7123, 0x6045,
                                               static_cast<uint16_t>(0x1314 + g)});
    }
  });
  return state;
}

// Reads the whole table through a fresh device object; returns its duration, or a
// negative one when the read failed.
double readTable(corv::bench::SimulatedFeatureDevice& rig) {
  auto feature = std::dynamic_pointer_cast<vurov::IFeature6501Gestures>(rig.device->feature_by_id(0x6501));
  if (!feature) return -1;
  vurov::IIFeature6501Gestures::GestureInfo info;
  const auto start = Clock::now();
  size_t read = 0;
  while (feature->GetGestureInfo(static_cast<unsigned>(read), &info)) ++read;
  const auto took = Clock::now() - start;
  return read == kGestures ? micros(took) : -1;
}

void BM_GestureDescriptor200Fields(benchmark::State& state, bool cached) {
  corv::bench::SimulatedFeatureDevice rig({sim::gesturesFeature(descriptorOf200Fields())});
  if (cached) {
    if (readTable(rig) < 0) {
      state.SkipWithError("the simulated gesture feature did not answer");
      return;
    }
    rig.writeCache();
  }
  corv::bench::HandOffChain floorChain({0, 1});
  std::vector<double> library, floor;
  for (auto _ : state) {
    rig.reopen(!cached);
    const double took = readTable(rig);
    if (took < 0) {
      state.SkipWithError("the descriptor read failed");
      return;
    }
    library.push_back(took);
    Clock::duration trips{};
    for (size_t i = 0; i < kPages; ++i) trips += floorChain.trip();
    floor.push_back(micros(trips));
  }
  const double p50 = percentile(library, 0.50), f50 = percentile(floor, 0.50);
  state.counters["p50_us"] = p50;
  state.counters["floor_p50_us"] = f50;
  state.counters["p50_ratio"] = p50 / f50;
}
BENCHMARK_CAPTURE(BM_GestureDescriptor200Fields, cold, false)->Iterations(100)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GestureDescriptor200Fields, cached, true)->Iterations(100)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
