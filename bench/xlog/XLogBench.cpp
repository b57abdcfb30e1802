// Costs of the log library: storing a message from 1 and 8 threads, a trace call with
// logging off, and a stored trace call with formatting.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "CrossPlatform/xlog/src/LogBuffer.h"

namespace {

using vurov::LogBuffer;

constexpr char kMessage[] = "DeviceRequest 0x5581b2 created, data 10 01 00 1a 00 00 00, Cached=No";

// Memory mode: the log thread replaces full rings and keeps a bounded history, so the
// store takes messages for as long as the benchmark runs.
void useMemoryStore() {
  vurov::gInitialized = true;
  vurov::gEnableTracing = 1;
  vurov::gTracingOutput = vurov::XLOG_OUTPUT_MEMORY;
  LogBuffer::set_continuous_output(false);
}

// The store's current ring for the insert benchmark: large, and emptied by a reader of
// its own standing in for the log thread, so that the benchmark measures stored messages.
class DrainedRing {
 public:
  DrainedRing() : ring_(std::make_shared<LogBuffer>(1u << 20, 1u << 27)) {
    std::shared_ptr<LogBuffer> none;
    installed_ = LogBuffer::g().compareAndSwapCurrent(none, ring_);
    reader_ = std::thread([this] {
      // Like the log thread, it empties the ring in bursts rather than record by record.
      while (!stop_.load(std::memory_order_relaxed)) {
        if (ring_->recordsUsed() < ring_->records() / 4) {
          std::this_thread::sleep_for(std::chrono::microseconds(100));
          continue;
        }
        while (ring_->discard()) {
        }
      }
    });
  }
  ~DrainedRing() {
    stop_ = true;
    reader_.join();
  }
  bool installed() const { return installed_; }

 private:
  std::shared_ptr<LogBuffer> ring_;
  bool installed_ = false;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

// Made by the first benchmark that stores messages, whichever runs first, and kept for
// the whole run: the store keeps its current ring.
DrainedRing& drainedRing() {
  static DrainedRing* ring = new DrainedRing;
  return *ring;
}

void BM_LogBufferInsert(benchmark::State& state) {
  if (!drainedRing().installed()) {
    state.SkipWithError("the store already had a ring");
    return;
  }
  const unsigned length = sizeof kMessage - 1;
  int64_t refused = 0;
  for (auto _ : state) {
    if (!LogBuffer::insert(1, 2, 1234, vurov::XLOG_LEVEL_DEBUG, "DeviceRequest",
                           "vurov::DeviceRequest::DeviceRequest(const std::vector<unsigned char>&)", kMessage, length)) {
      ++refused;
    }
  }
  state.counters["refused"] = benchmark::Counter(static_cast<double>(refused), benchmark::Counter::kAvgThreads);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogBufferInsert)->Threads(1)->Threads(8)->UseRealTime();

void BM_DisabledTrace(benchmark::State& state) {
  vurov::gInitialized = true;
  vurov::gEnableTracing = 0;
  int value = 0;
  for (auto _ : state) {
    bool written = vurov::xTrace2a("Device", vurov::XLOG_LEVEL_DEBUG, __PRETTY_FUNCTION__, "value %d of %s", ++value,
                                   "a device that is not logged");
    benchmark::DoNotOptimize(written);
  }
}
BENCHMARK(BM_DisabledTrace);

void BM_StoredTrace(benchmark::State& state) {
  useMemoryStore();
  if (!drainedRing().installed()) {
    state.SkipWithError("the store already had a ring");
    return;
  }
  int value = 0;
  for (auto _ : state) {
    bool written = vurov::xTrace2a("Device", vurov::XLOG_LEVEL_DEBUG, __PRETTY_FUNCTION__, "value %d of %s", ++value,
                                   "a device that is logged");
    benchmark::DoNotOptimize(written);
  }
}
BENCHMARK(BM_StoredTrace);

}  // namespace
