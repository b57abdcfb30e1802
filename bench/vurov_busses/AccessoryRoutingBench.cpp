// Routing one report of a hub to the accessory its byte 1 names, which publishes it to two
// subscribers on the immediate executor: the work of the hub's read thread per report of
// an accessory. The floor is the same publication to the same two subscribers without the
// bus (one producer, the report copied per subscriber), measured in the same run; the
// counter route_ratio is the bus's time per report over the floor's.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

#include "CrossPlatform/vurov/Source/AccessoryBus.h"
#include "CrossPlatform/vurov/Source/AccessoryDevice.h"
#include "CrossPlatform/vurov/tests/QuietReceiver.h"

namespace {

using namespace vurov;

struct CountingReader : Subscriber<IIHardwareDevice::Read> {
  void onRead(std::vector<Byte>, uint32_t, uint32_t) override { count.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<uint64_t> count{0};
};

// A hub that takes every write and answers none.
class QuietHub : public IDevice {
 public:
  uint32_t pid() override { return 0x4080; }
  uint32_t swid() override { return 1; }
  FeatureProtocol feature_protocol() override { return FeatureProtocol::Vxr20; }
  bool set_configured(std::shared_ptr<Feature>) override { return true; }
  bool configured() override { return false; }
  future<std::vector<Byte>> send(const std::vector<Byte>&, Cached, const std::vector<uint32_t>&, MergeFunction, int,
                                 RequestOptions) override {
    return make_exceptional_future<std::vector<Byte>>(VurovExceptionFailure("quiet hub"));
  }
  future<void> sendCommandNoReply(const std::vector<Byte>&) override { return make_ready_future(); }
  bool sendSynchronousCommand(const std::vector<Byte>&, std::vector<Byte>&, Cached, const std::vector<uint32_t>&) override {
    return false;
  }
  std::string path() override { return "quiet:hub"; }
  future<void> unsequenced_write(std::vector<Byte>, bool) override { return make_ready_future(); }
};

// The floor: a producer publishing each report to the two subscribers.
struct Publisher : Producer<IIHardwareDevice::Read> {};

const std::vector<Byte> kReport{0x11, 0x03, 0x02, 0x00, 0x00, 0x10, 0x00, 0x20, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

double nanosPerReport(int64_t reports, const std::function<void()>& one) {
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < reports; ++i) one();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(reports);
}

void BM_HubReportToAccessoryWithTwoSubscribers(benchmark::State& state) {
  auto manager = std::make_shared<receiver_testing::QuietManager>();
  auto hub = std::make_shared<QuietHub>();
  auto bus = AccessoryBus::Create(manager, hub);
  for (uint32_t index = 1; index <= 6; ++index) bus->set_index_state(index, true, true, 0x4090 + index, "Keypad", 20);
  auto device = bus->get_device_at_index(3);
  auto token = std::make_shared<int>(0);
  CountingReader first, second;
  first.subscribe(device, immediate().weakref(token));
  second.subscribe(device, immediate().weakref(token));
  auto floor = std::make_shared<Publisher>();
  CountingReader floorFirst, floorSecond;
  floorFirst.subscribe(floor, immediate().weakref(token));
  floorSecond.subscribe(floor, immediate().weakref(token));

  constexpr int64_t kBatch = 1000;
  double ours = 0, floorNanos = 0;
  int64_t batches = 0;
  for (auto _ : state) {
    ours += nanosPerReport(kBatch, [&] { bus->onReport(kReport, 0, 20, IIDevice::ReportType::OtherDevice); });
    floorNanos += nanosPerReport(kBatch, [&] {
      auto report = kReport;
      report[1] = 0xFF;
      floor->produce([report](IIHardwareDevice::Read* s) { s->onRead(report, 0, 20); }, "floor");
    });
    ++batches;
  }
  if (first.count.load() != static_cast<uint64_t>(batches * kBatch) || second.count.load() != first.count.load())
    state.SkipWithError("a report did not reach both subscribers");
  state.counters["route_ns"] = ours / static_cast<double>(batches);
  state.counters["floor_ns"] = floorNanos / static_cast<double>(batches);
  state.counters["route_ratio"] = ours / floorNanos;
  state.SetItemsProcessed(batches * kBatch);
}
BENCHMARK(BM_HubReportToAccessoryWithTwoSubscribers);

}  // namespace
