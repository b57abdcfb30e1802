#pragma once
// What latency benchmarks share: the arrival of a callback handed to the measuring
// thread, percentiles of measured times, and the p50 and p99 of a path beside those of its
// floor, with their ratios, as a benchmark's counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace corv::bench {

using Clock = std::chrono::steady_clock;

// Counts callbacks; the measuring thread waits until `wanted` have come since the last wait.
class Arrivals {
 public:
  void arrived() {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    at_ = now;
    ++count_;
    cv_.notify_one();
  }
  Clock::time_point wait(int wanted) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return count_ >= wanted; });
    count_ -= wanted;
    return at_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int count_ = 0;
  Clock::time_point at_;
};

inline double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

inline double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Counters p50_us and p99_us of samples in nanoseconds (sorted in place).
inline void percentiles(benchmark::State& state, std::vector<double>& nanoseconds) {
  if (nanoseconds.empty()) return;
  std::sort(nanoseconds.begin(), nanoseconds.end());
  state.counters["p50_us"] = nanoseconds[nanoseconds.size() / 2] / 1000.0;
  state.counters["p99_us"] = nanoseconds[nanoseconds.size() * 99 / 100] / 1000.0;
}

// Counters p50_us, p99_us, floor_p50_us, floor_p99_us, p50_ratio and p99_ratio.
inline void reportAgainstFloor(benchmark::State& state, const std::vector<double>& library,
                               const std::vector<double>& floor) {
  if (library.empty() || floor.empty()) return;
  const double p50 = percentile(library, 0.50), p99 = percentile(library, 0.99);
  const double f50 = percentile(floor, 0.50), f99 = percentile(floor, 0.99);
  state.counters["p50_us"] = p50;
  state.counters["p99_us"] = p99;
  state.counters["floor_p50_us"] = f50;
  state.counters["floor_p99_us"] = f99;
  state.counters["p50_ratio"] = p50 / f50;
  state.counters["p99_ratio"] = p99 / f99;
}

}  // namespace corv::bench
