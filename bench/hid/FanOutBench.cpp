// Paced fan-out of input reports, one way: the simulated device's end writes 1000 reports
// a second for 10 seconds, each carrying its number; every Read subscriber notes, at its
// callback, how long ago that report was written. For 1, 4 and 16 subscribers, on the
// immediate executor (the callbacks run on the device's reader thread: one hand-off, the
// socket to the reader) and each on a job queue of its own (a second hand-off). The
// largest backlog is the most reports written and not yet delivered to every subscriber.
//
// Beside it, in the same run and paced in turns half a period apart, the floor: a
// socketpair, a reader thread that calls the same callbacks itself or hands each report
// to one thread per subscriber, with no library code. p50 and p99 are also given as
// ratios to the floor's.

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Simulator/DeviceProfiles.h"

namespace {

using namespace vurov;
using Clock = std::chrono::steady_clock;

constexpr auto kPeriod = std::chrono::milliseconds(1);
constexpr int kReportsPerRun = 10000;  // 10 s at 1000 reports a second

class Manager : public IDeviceManager {
 public:
  Manager() : queue_("vurov internal jobs", job_queue_type::nonblocking, 1) { share_internal_job_queue(queue_); }
  ~Manager() override { queue_.stop(); }
  bool config_get(ConfigItem, bool* value) override {
    *value = false;
    return true;
  }
  std::map<int32_t, PellarDevice> config_get_pellar_devices() override { return {}; }
  void sentry_event(SentryEvent::Severity, SentryEvent::Category, std::string, bool) override {}

 private:
  job_queue queue_;
};

// The write times of one path's reports, by number.
class SendTimes {
 public:
  SendTimes() : times_(new std::atomic<std::int64_t>[kReportsPerRun]) {}
  void noteNow(int number) { times_[number].store(Clock::now().time_since_epoch().count(), std::memory_order_release); }
  double microsSince(int number) const {
    const auto sent = Clock::time_point(Clock::duration(times_[number].load(std::memory_order_acquire)));
    return std::chrono::duration<double, std::micro>(Clock::now() - sent).count();
  }

 private:
  std::unique_ptr<std::atomic<std::int64_t>[]> times_;
};

// One subscriber's record: latencies, and how many reports it has seen.
struct Receipts {
  explicit Receipts(const SendTimes& sent) : sent(sent) { micros.reserve(kReportsPerRun); }
  void take(const std::vector<Byte>& report) {
    const int number = report[3] | (report[4] << 8);
    micros.push_back(sent.microsSince(number));
    delivered.store(number + 1, std::memory_order_release);
  }
  const SendTimes& sent;
  std::vector<double> micros;
  std::atomic<int> delivered{0};
};

class Reader : public Subscriber<IIHardwareDevice::Read> {
 public:
  explicit Reader(Receipts& receipts) : receipts_(receipts) {}
  void onRead(std::vector<Byte> report, uint32_t, uint32_t) override { receipts_.take(report); }

 private:
  Receipts& receipts_;
};

// A thread that takes reports handed to it, one by one, as a job queue's worker would.
class FloorWorker {
 public:
  explicit FloorWorker(Receipts& receipts) : receipts_(receipts), thread_([this] { run(); }) {}
  ~FloorWorker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    arrived_.notify_one();
    thread_.join();
  }
  void post(const std::vector<Byte>& report) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_.push_back(report);
    }
    arrived_.notify_one();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      arrived_.wait(lock, [this] { return stop_ || !pending_.empty(); });
      if (pending_.empty()) return;
      std::vector<Byte> report = std::move(pending_.front());
      pending_.pop_front();
      lock.unlock();
      receipts_.take(report);
      lock.lock();
    }
  }

  Receipts& receipts_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::vector<Byte>> pending_;
  bool stop_ = false;
  std::thread thread_;
};

// The floor's path: a socketpair and a reader thread, with the callbacks on the reader or
// on one worker per subscriber.
class FloorPath {
 public:
  FloorPath(std::vector<std::unique_ptr<Receipts>>& receipts, bool onWorkers) : receipts_(receipts) {
    ::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_);
    if (onWorkers) {
      for (auto& r : receipts_) workers_.push_back(std::make_unique<FloorWorker>(*r));
    }
    reader_ = std::thread([this] { read(); });
  }
  ~FloorPath() {
    ::shutdown(fds_[0], SHUT_RDWR);
    reader_.join();
    workers_.clear();
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int deviceEnd() const { return fds_[0]; }

 private:
  void read() {
    std::vector<Byte> report(64);
    for (;;) {
      const ssize_t n = ::recv(fds_[1], report.data(), report.size(), 0);
      if (n <= 0) return;
      const std::vector<Byte> received(report.begin(), report.begin() + n);
      if (workers_.empty()) {
        for (auto& r : receipts_) r->take(received);
      } else {
        for (auto& worker : workers_) worker->post(received);
      }
    }
  }

  std::vector<std::unique_ptr<Receipts>>& receipts_;
  int fds_[2] = {-1, -1};
  std::vector<std::unique_ptr<FloorWorker>> workers_;
  std::thread reader_;
};

int backlog(int written, const std::vector<std::unique_ptr<Receipts>>& receipts) {
  int most = 0;
  for (const auto& r : receipts) most = std::max(most, written - r->delivered.load(std::memory_order_acquire));
  return most;
}

bool allDelivered(const std::vector<std::unique_ptr<Receipts>>& receipts) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);  // a safety net only
  for (const auto& r : receipts) {
    while (r->delivered.load(std::memory_order_acquire) < kReportsPerRun) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return true;
}

double percentileOf(const std::vector<std::unique_ptr<Receipts>>& receipts, int percent) {
  std::vector<double> all;
  for (const auto& r : receipts) all.insert(all.end(), r->micros.begin(), r->micros.end());
  std::sort(all.begin(), all.end());
  return all[std::min(all.size() - 1, all.size() * static_cast<std::size_t>(percent) / 100)];
}

void BM_PacedReportFanOut(benchmark::State& state) {
  const int subscribers = static_cast<int>(state.range(0));
  const bool onQueues = state.range(1) != 0;
  hid::SimulatedBackend backend;
  hid::UniqueFd end = backend.attach(sim::usbDevice("sim:fan", 0xC33A));
  auto manager = std::make_shared<Manager>();
  auto bus = MacOSBus::create(manager, backend, MacOSBus::Services{});
  auto list = bus->devices();
  auto device = list.at(0);

  for (auto _ : state) {
    SendTimes librarySent, floorSent;
    std::vector<std::unique_ptr<Receipts>> library, floor;
    std::vector<std::unique_ptr<job_queue>> queues;
    std::vector<std::unique_ptr<Reader>> readers;
    for (int i = 0; i < subscribers; ++i) {
      library.push_back(std::make_unique<Receipts>(librarySent));
      floor.push_back(std::make_unique<Receipts>(floorSent));
      readers.push_back(std::make_unique<Reader>(*library.back()));
      if (onQueues) {
        queues.push_back(std::make_unique<job_queue>("reader", job_queue_type::nonblocking, 1));
        readers.back()->subscribe(device, safe_executor(queues.back()->get_executor_impl()));
      } else {
        readers.back()->subscribe(device, safe_executor(immediate().get_executor_impl()));
      }
    }
    FloorPath floorPath(floor, onQueues);
    int libraryBacklog = 0, floorBacklog = 0;
    std::vector<Byte> report = {0x11, 0xFF, 0x04, 0x00, 0x00, 0x02, 0x03};
    const auto start = Clock::now();
    for (int number = 0; number < kReportsPerRun; ++number) {
      report[3] = static_cast<Byte>(number & 0xFF);
      report[4] = static_cast<Byte>(number >> 8);
      std::this_thread::sleep_until(start + number * kPeriod);
      librarySent.noteNow(number);
      ::send(end.get(), report.data(), report.size(), 0);
      libraryBacklog = std::max(libraryBacklog, backlog(number + 1, library));
      std::this_thread::sleep_until(start + number * kPeriod + kPeriod / 2);
      floorSent.noteNow(number);
      ::send(floorPath.deviceEnd(), report.data(), report.size(), 0);
      floorBacklog = std::max(floorBacklog, backlog(number + 1, floor));
    }
    if (!allDelivered(library) || !allDelivered(floor)) {
      state.SkipWithError("reports lost");
      break;
    }
    const double p50 = percentileOf(library, 50), p99 = percentileOf(library, 99);
    const double floor50 = percentileOf(floor, 50), floor99 = percentileOf(floor, 99);
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["max_backlog"] = libraryBacklog;
    state.counters["floor_p50_us"] = floor50;
    state.counters["floor_p99_us"] = floor99;
    state.counters["floor_max_backlog"] = floorBacklog;
    state.counters["p50_ratio"] = p50 / floor50;
    state.counters["p99_ratio"] = p99 / floor99;
    for (auto& r : readers) r->unsubscribe(device);
    for (auto& q : queues) q->stop();
  }
  device.reset();
  list.clear();
  bus.reset();
}
BENCHMARK(BM_PacedReportFanOut)
    ->ArgNames({"subscribers", "on_queue"})
    ->ArgsProduct({{1, 4, 16}, {0, 1}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
