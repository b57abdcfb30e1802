// `produce` fanning one event out to 1, 4 and 16 subscribers that receive at once.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CrossPlatform/vurov/Source/Publication.h"

namespace {

struct Tick {
  virtual void onTick(int) {}
};

struct Counter : vurov::Subscriber<Tick> {
  void onTick(int value) override { total += value; }
  long total = 0;
};

void BM_ProduceFanOut(benchmark::State& state) {
  auto producer = std::make_shared<vurov::Producer<Tick>>();
  std::vector<std::unique_ptr<Counter>> counters;
  vurov::safe_executor at_once(vurov::immediate().get_executor_impl());
  for (int i = 0; i < state.range(0); ++i) {
    counters.push_back(std::make_unique<Counter>());
    counters.back()->subscribe(producer, at_once);
  }
  for (auto _ : state) {
    producer->produce([](Tick* t) { t->onTick(1); }, "Bench::Tick::onTick");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  counters.clear();
}
BENCHMARK(BM_ProduceFanOut)->Arg(1)->Arg(4)->Arg(16);

}  // namespace
