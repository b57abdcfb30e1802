// Fan-out of input reports: from the simulated device's end through the device thread
// to 1 and 4 Read subscribers, each on a job queue of its own. One iteration is one
// report delivered to every subscriber.

#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <condition_variable>
#include <mutex>

#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Simulator/DeviceProfiles.h"

namespace {

using namespace vurov;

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

struct Counter {
  std::mutex mutex;
  std::condition_variable done;
  long delivered = 0;
};

class Reader : public Subscriber<IIHardwareDevice::Read> {
 public:
  explicit Reader(Counter& c) : counter_(c) {}
  void onRead(std::vector<Byte>, uint32_t, uint32_t) override {
    std::lock_guard lock(counter_.mutex);
    ++counter_.delivered;
    counter_.done.notify_all();
  }

 private:
  Counter& counter_;
};

void BM_ReportFanOut(benchmark::State& state) {
  const int subscribers = static_cast<int>(state.range(0));
  hid::SimulatedBackend backend;
  MacOSAbstractionLayer::SetAbstractionLayerImpl(&backend);
  hid::UniqueFd end = backend.attach(sim::usbDevice("sim:fan", 0xC33A));
  auto manager = std::make_shared<Manager>();
  auto bus = MacOSBus::create(manager, MacOSBus::Services{});
  auto list = bus->devices();
  auto device = list.at(0);

  Counter counter;
  std::vector<std::unique_ptr<job_queue>> queues;
  std::vector<std::unique_ptr<Reader>> readers;
  for (int i = 0; i < subscribers; ++i) {
    queues.push_back(std::make_unique<job_queue>("reader", job_queue_type::nonblocking, 1));
    readers.push_back(std::make_unique<Reader>(counter));
    readers.back()->subscribe(device, safe_executor(queues.back()->get_executor_impl()));
  }
  const std::vector<uint8_t> report = {0x11, 0xFF, 0x04, 0x00, 0x01, 0x02, 0x03};
  long expected = 0;
  for (auto _ : state) {
    ::send(end.get(), report.data(), report.size(), 0);
    expected += subscribers;
    std::unique_lock lock(counter.mutex);
    if (!counter.done.wait_for(lock, std::chrono::seconds(5), [&] { return counter.delivered >= expected; })) {
      state.SkipWithError("reports lost");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  for (auto& r : readers) r->unsubscribe(device);
  readers.clear();
  for (auto& q : queues) q->stop();
  device.reset();
  list.clear();
  bus.reset();
  MacOSAbstractionLayer::SetAbstractionLayerImpl(nullptr);
}
BENCHMARK(BM_ReportFanOut)->Arg(1)->Arg(4)->UseRealTime();

}  // namespace
