// Device notifications to the subscriber's callback, over the HID layer: a gesture event
// notification of one or four packets (0x6501) and a wheel movement (0x2121). The
// simulator's loop writes the report, the HID bus's thread reads it and the feature
// decodes it, the subscriber's own executor runs the callback and hands its time to the
// measuring thread. The floor passes a token along the same four hand-offs (caller, a
// loop thread, a reading thread, a subscriber thread, caller) without the library. p50 and
// p99 of both and their ratios are reported.

#include <benchmark/benchmark.h>

#include "CrossPlatform/vurov/Source/Feature2121HiResWheel.h"
#include "CrossPlatform/vurov/Source/Feature6501Gestures.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "Simulator/GesturesFeature.h"
#include "Simulator/HiResWheelFeature.h"
#include "bench/support/HandOffChain.h"
#include "bench/support/SimulatedFeatureDevice.h"
#include "bench/support/LatencyPercentiles.h"

namespace {

using corv::bench::Arrivals;
using corv::bench::Clock;
using corv::bench::micros;
using Gestures = vurov::IIFeature6501Gestures;
using Wheel = vurov::IIFeature2121HiResWheel;

class GestureEvents : public vurov::Subscriber<Gestures::GestureReport> {
 public:
  void OnGestureDxDy(unsigned, Gestures::GestureId, Gestures::EventType, int, int, int, int, int) override {
    arrivals.arrived();
  }
  Arrivals arrivals;
};

class WheelEvents : public vurov::Subscriber<Wheel::Report> {
 public:
  void onWheelMovement(bool, uint32_t, int32_t, int32_t) override { arrivals.arrived(); }
  Arrivals arrivals;
};

// Sends `notification` and waits for `events` callbacks, then runs the floor once; per iteration.
template <class Subscriber>
void measure(benchmark::State& state, corv::bench::SimulatedFeatureDevice& rig, Subscriber& subscriber,
             const sim::Bytes& notification, int events) {
  corv::bench::HandOffChain floorChain({0, 1, 2});
  std::vector<double> library, floor;
  for (auto _ : state) {
    const auto sent = Clock::now();
    rig.simulated->send(notification);
    library.push_back(micros(subscriber.arrivals.wait(events) - sent));
    floor.push_back(micros(floorChain.trip()));
  }
  corv::bench::reportAgainstFloor(state, library, floor);
}

void BM_GestureNotificationToCallback(benchmark::State& state) {
  const int packets = static_cast<int>(state.range(0));
  auto gestures = std::make_shared<sim::Guarded<sim::GesturesState>>();
  gestures->change([](sim::GesturesState& s) {
    s.descriptor = {0x4101, 0x4202, 0x0400, 0x1314};  // Track1Finger with dvi width and field widths
    s.specs = {{4}, {8, 8}};
  });
  corv::bench::SimulatedFeatureDevice rig({sim::gesturesFeature(gestures)});
  auto feature = std::dynamic_pointer_cast<vurov::IFeature6501Gestures>(rig.device->feature_by_id(0x6501));
  if (!feature || !feature->Divert(0, true)) {
    state.SkipWithError("the simulated gesture feature did not answer");
    return;
  }
  vurov::job_queue subscriberQueue("subscriber", vurov::job_queue_type::nonblocking, 1);
  GestureEvents events;
  events.subscribe(std::shared_ptr<vurov::Producer<Gestures::GestureReport>>(feature),
                   vurov::safe_executor(subscriberQueue.get_executor_impl()));
  std::vector<sim::GesturePacket> list;
  for (int i = 0; i < packets; ++i) list.push_back(std::move(sim::GesturePacket(2).bits(0, 4).bits(-1, 8).bits(i, 8)));
  const sim::Bytes payload = sim::gestureNotification(list);
  const sim::Bytes notification = rig.model->makeReport(rig.model->indexOf(0x6501), 0, payload);
  measure(state, rig, events, notification, packets);
  events.unsubscribe(std::shared_ptr<vurov::Producer<Gestures::GestureReport>>(feature));
  subscriberQueue.stop();
}
BENCHMARK(BM_GestureNotificationToCallback)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(2000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_WheelMovementToSubscriber(benchmark::State& state) {
  corv::bench::SimulatedFeatureDevice rig(
      {sim::hiResWheelFeature(std::make_shared<sim::Guarded<sim::HiResWheelState>>())});
  auto feature = std::dynamic_pointer_cast<vurov::IFeature2121HiResWheel>(rig.device->feature_by_id(0x2121));
  if (!feature) {
    state.SkipWithError("the simulated wheel feature is missing");
    return;
  }
  vurov::job_queue subscriberQueue("subscriber", vurov::job_queue_type::nonblocking, 1);
  WheelEvents events;
  events.subscribe(std::shared_ptr<vurov::Producer<Wheel::Report>>(feature),
                   vurov::safe_executor(subscriberQueue.get_executor_impl()));
  const sim::Bytes notification =
      rig.model->makeReport(rig.model->indexOf(0x2121), 0, sim::Bytes{0x11, 0xFF, 0xFE, 0x00, 0x00});
  measure(state, rig, events, notification, 1);
  events.unsubscribe(std::shared_ptr<vurov::Producer<Wheel::Report>>(feature));
  subscriberQueue.stop();
}
BENCHMARK(BM_WheelMovementToSubscriber)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
