#pragma once
// The floor of an agent benchmark from a device's report to the event it injects: a task
// posted to a main queue that posts one to an output queue, timed until the second ran,
// with its percentiles. What an agent path costs above this is its own.

#include <benchmark/benchmark.h>

#include <chrono>
#include <future>
#include <vector>

#include "Platform/runloop/SerialQueue.h"
#include "bench/support/LatencyPercentiles.h"

namespace corv::bench {

inline void timeMainToOutputQueueHops(benchmark::State& state) {
  runloop::SerialQueue main("bench-main");
  runloop::SerialQueue output("bench-output");
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::promise<void> done;
    main.loop().perform([&] { output.loop().perform([&] { done.set_value(); }); });
    done.get_future().wait();
    samples.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
  }
  percentiles(state, samples);
}

}  // namespace corv::bench
