// Costs of the run loop: a perform round trip between two threads, and timer dispatch.

#include <benchmark/benchmark.h>

#include <future>

#include "Platform/runloop/AsioRunLoop.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/runloop/SerialQueue.h"

namespace runloop {
namespace {

// A block performed on a queue's loop from another thread, waited for by the sender.
void PerformRoundTrip(benchmark::State& state) {
  SerialQueue queue("bench-queue");
  for (auto _ : state) {
    std::promise<void> done;
    queue.loop().perform([&] { done.set_value(); });
    done.get_future().wait();
  }
}
BENCHMARK(PerformRoundTrip)->UseRealTime();

void SyncHop(benchmark::State& state) {
  SerialQueue queue("bench-queue");
  int counter = 0;
  for (auto _ : state) queue.sync([&] { ++counter; });
  benchmark::DoNotOptimize(counter);
}
BENCHMARK(SyncHop)->UseRealTime();

// Performs queued and dispatched on the calling thread.
void PerformDispatch(benchmark::State& state) {
  AsioRunLoop loop;
  const int batch = int(state.range(0));
  int counter = 0;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) loop.perform([&] { ++counter; });
    loop.run();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(PerformDispatch)->Arg(1)->Arg(1000);

// Zero-delay timers added and dispatched: the cost of one timer from add to callback.
void AsioTimerDispatch(benchmark::State& state) {
  AsioRunLoop loop;
  const int batch = int(state.range(0));
  int fired = 0;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) loop.addTimer(Duration::zero(), [&] { ++fired; });
    loop.run();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(AsioTimerDispatch)->Arg(1)->Arg(1000);

void ManualTimerDispatch(benchmark::State& state) {
  ManualRunLoop loop;
  const int batch = int(state.range(0));
  int fired = 0;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) loop.addTimer(std::chrono::microseconds(i), [&] { ++fired; });
    loop.advance(std::chrono::microseconds(batch));
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(ManualTimerDispatch)->Arg(1)->Arg(1000);

}  // namespace
}  // namespace runloop
