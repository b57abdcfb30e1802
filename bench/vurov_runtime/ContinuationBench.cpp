// The cost of a continuation: `then` on the immediate executor (runs inside set_value)
// against `then` on a job queue of one thread (handed over and run on the worker).
#include <benchmark/benchmark.h>

#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"

namespace {

using vurov::future;
using vurov::promise;

void BM_ThenImmediate(benchmark::State& state) {
  for (auto _ : state) {
    promise<int> p;
    auto next = p.get_future().on(vurov::immediate()).then([](future<int> a) { return a.get() + 1; }, "bench");
    p.set_value(1);
    benchmark::DoNotOptimize(next.get());
  }
}
BENCHMARK(BM_ThenImmediate);

void BM_ThenJobQueue(benchmark::State& state) {
  vurov::job_queue queue("bench then", vurov::job_queue_type::blocking, 1);
  for (auto _ : state) {
    promise<int> p;
    auto next = p.get_future().on(queue).then([](future<int> a) { return a.get() + 1; }, "bench");
    p.set_value(1);
    benchmark::DoNotOptimize(next.get());
  }
}
BENCHMARK(BM_ThenJobQueue)->UseRealTime();

}  // namespace
