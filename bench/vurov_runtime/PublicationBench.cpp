// `produce` fanning one event out to 1, 4 and 16 subscribers that receive at once: one
// input report (20 bytes) per event, as a device publishes it. The cost of each further
// subscriber is the slope between the three figures.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "CrossPlatform/vurov/Source/Publication.h"

namespace {

struct Reports {
  virtual void onReport(const std::vector<std::uint8_t>&) {}
};

struct Counter : vurov::Subscriber<Reports> {
  void onReport(const std::vector<std::uint8_t>& report) override { total += report.size(); }
  long total = 0;
};

void BM_ProduceFanOut(benchmark::State& state) {
  auto producer = std::make_shared<vurov::Producer<Reports>>();
  std::vector<std::unique_ptr<Counter>> counters;
  vurov::safe_executor at_once(vurov::immediate().get_executor_impl());
  for (int i = 0; i < state.range(0); ++i) {
    counters.push_back(std::make_unique<Counter>());
    counters.back()->subscribe(producer, at_once);
  }
  const std::vector<std::uint8_t> report = {0x11, 0x01, 0x04, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                            0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
  for (auto _ : state) {
    producer->produce([report](Reports* r) { r->onReport(report); }, "Bench::Reports::onReport");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  counters.clear();
}
BENCHMARK(BM_ProduceFanOut)->Arg(1)->Arg(4)->Arg(16);

}  // namespace
