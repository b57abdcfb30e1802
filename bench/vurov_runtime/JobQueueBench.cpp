// Job-queue throughput (jobs added back to back, then drained) and latency (one job at a
// time, from adding it to its start on the worker). The jobs count down on an atomic, so
// the benchmark adds no lock of its own to the queue's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "CrossPlatform/vurov/Source/JobQueue.h"

namespace {

using vurov::job;
using vurov::job_queue;
using vurov::job_queue_type;

// Counts jobs down; the last one wakes the waiting benchmark thread.
class Countdown {
 public:
  explicit Countdown(long n) : remaining_(n) {}
  void arrive() {
    if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) remaining_.notify_all();
  }
  void wait() {
    for (long left = remaining_.load(std::memory_order_acquire); left != 0;
         left = remaining_.load(std::memory_order_acquire)) {
      remaining_.wait(left, std::memory_order_acquire);
    }
  }

 private:
  std::atomic<long> remaining_;
};

void BM_JobQueueThroughput(benchmark::State& state) {
  const int batch = 1000;
  job_queue queue("bench throughput", job_queue_type::blocking, static_cast<unsigned>(state.range(0)));
  for (auto _ : state) {
    Countdown done(batch);
    for (int i = 0; i < batch; ++i) queue.run_job(job([&done] { done.arrive(); }, nullptr, "bench"));
    done.wait();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_JobQueueThroughput)->Arg(1)->Arg(4)->UseRealTime();

// From adding a job to its start on the worker, one job at a time; p50 and p99 over all
// iterations beside the mean.
void BM_JobQueueLatency(benchmark::State& state) {
  job_queue queue("bench latency", job_queue_type::blocking, static_cast<unsigned>(state.range(0)));
  std::vector<double> micros;
  micros.reserve(1 << 20);
  for (auto _ : state) {
    Countdown done(1);
    auto added = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point started;
    queue.run_job(job(
        [&] {
          started = std::chrono::steady_clock::now();
          done.arrive();
        },
        nullptr, "bench"));
    done.wait();
    const double seconds = std::chrono::duration<double>(started - added).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
  }
  if (!micros.empty()) {
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
}
BENCHMARK(BM_JobQueueLatency)->Arg(1)->Arg(4)->UseManualTime();

}  // namespace
