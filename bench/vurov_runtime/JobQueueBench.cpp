// Job-queue throughput (jobs added back to back, then drained) and latency (one job at a
// time, from adding it to its start on the worker).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "CrossPlatform/vurov/Source/JobQueue.h"

namespace {

using vurov::job;
using vurov::job_queue;
using vurov::job_queue_type;

class Countdown {
 public:
  explicit Countdown(int n) : remaining_(n) {}
  void arrive() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (--remaining_ == 0) cv_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return remaining_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int remaining_;
};

void BM_JobQueueThroughput(benchmark::State& state) {
  const int batch = 1000;
  job_queue queue("bench throughput", job_queue_type::blocking, static_cast<unsigned>(state.range(0)));
  std::atomic<long> work{0};
  for (auto _ : state) {
    Countdown done(batch);
    for (int i = 0; i < batch; ++i) {
      queue.run_job(job(
          [&] {
            work.fetch_add(1, std::memory_order_relaxed);
            done.arrive();
          },
          nullptr, "bench"));
    }
    done.wait();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_JobQueueThroughput)->Arg(1)->Arg(4)->UseRealTime();

void BM_JobQueueLatency(benchmark::State& state) {
  job_queue queue("bench latency", job_queue_type::blocking, 1);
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
    state.SetIterationTime(std::chrono::duration<double>(started - added).count());
  }
}
BENCHMARK(BM_JobQueueLatency)->UseManualTime();

}  // namespace
