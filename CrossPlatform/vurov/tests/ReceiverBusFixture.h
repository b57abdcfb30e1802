#pragma once
// A receiver bus on a simulated receiver: the receiver's HID device hands every written
// report to the simulated receiver and delivers its answers and notifications on a
// delivery thread of its own, as the HID back end's read thread would. A manager of the
// test's own supplies the job queue, records unreported errors, and recorders follow the
// bus's plug events, the receiver's events and the slot devices' reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/IDeviceManager.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/TavrinBus.h"
#include "CrossPlatform/vurov/Source/TavrinDevice.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"
#include "CrossPlatform/vurov/tests/DeliveryToken.h"
#include "CrossPlatform/vurov/tests/ReportDeliveryThread.h"
#include "Simulator/SimulatedReceiver.h"
#include "testing/Patience.h"

namespace vurov::receiver_testing {

using Bytes = std::vector<Byte>;

// Waits for a condition other threads make true; fails instead of hanging.
template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = corv::testing::patience()) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class ReceiverHid : public IHardwareDevice, public std::enable_shared_from_this<ReceiverHid> {
 public:
  // Made shared only: the delivery thread holds the device weakly.
  static std::shared_ptr<ReceiverHid> create(std::shared_ptr<sim::SimulatedReceiver> receiver, int32_t pid) {
    std::shared_ptr<ReceiverHid> hid(new ReceiverHid(pid));
    hid->delivery_ = std::make_unique<vurov::testing::ReportDeliveryThread>(
        [receiver = std::move(receiver), weak = std::weak_ptr<ReceiverHid>(hid)](vurov::testing::ReportDeliveryThread::Item item) {
          std::vector<Bytes> out;
          auto self = weak.lock();
          if (item.written) {
            out = receiver->handle(item.report);
            // The acknowledgement of a request for the links ahead of its reports.
            if (self && self->linkAcknowledgementFirst_ && !out.empty() &&
                sim::SimulatedReceiver::asksForTheLinks(item.report))
              std::rotate(out.begin(), out.end() - 1, out.end());
            if (self)
              for (auto& extra : self->trailerFor(item.report)) out.push_back(std::move(extra));
          } else {
            out.push_back(std::move(item.report));
          }
          if (self) self->deliver(out);
        });
    return hid;
  }

  bool connected() override { return true; }
  bool open() override { return true; }
  void close() override {}
  future<void> write(std::vector<Byte> message, bool) override {
    // Padded to the report's size, as the HID back end writes it.
    if (!message.empty() && message[0] == 0x10 && message.size() < 7) message.resize(7, 0);
    if (!message.empty() && message[0] == 0x11 && message.size() < 20) message.resize(20, 0);
    {
      std::lock_guard lock(mutex_);
      written_.push_back(message);
    }
    delivery_->post({true, std::move(message)});
    return make_ready_future();
  }
  std::shared_ptr<IHardwareBus> bus() override { return nullptr; }
  std::string path() override { return "sim:receiver"; }
  int32_t pid() override { return pid_; }
  std::string name() override { return "Receiver"; }
  future<std::string> name_async() override { return make_ready_future(std::string("Receiver")); }
  BusType bus_type() override { return BusType::USB; }
  int bus_port() override { return 0; }
  FeatureProtocol feature_protocol() override { return FeatureProtocol::Vxr10; }

  // A report of the receiver's own (a notification), delivered in order with the answers.
  void inject(Bytes report) { delivery_->post({false, std::move(report)}); }
  void inject(const std::vector<Bytes>& reports) {
    for (const auto& r : reports) inject(r);
  }
  // Reports the receiver sends after its answer to each written report (a receiver
  // that misbehaves).
  using Trailer = std::function<std::vector<Bytes>(const Bytes& written)>;
  // Answers a request for the links with its acknowledgement first, then the reports (as a
  // receiver does); else the reports come first.
  void acknowledgeLinkRequestsFirst(bool first) { linkAcknowledgementFirst_ = first; }
  void setTrailer(Trailer trailer) {
    std::lock_guard lock(mutex_);
    trailer_ = std::move(trailer);
  }
  // Waits until everything written or injected so far was delivered.
  bool settle() {
    return eventually([this] { return delivery_->idle(); });
  }
  std::vector<Bytes> written() {
    std::lock_guard lock(mutex_);
    return written_;
  }
  // Written reports to one register with one sub-id.
  size_t writesTo(Byte reg, Byte subId) {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& w : written_)
      if (w.size() >= 4 && w[1] == 0xFF && w[2] == subId && w[3] == reg) ++n;
    return n;
  }

 private:
  explicit ReceiverHid(int32_t pid) : pid_(pid) {}

  std::vector<Bytes> trailerFor(const Bytes& written) {
    Trailer trailer;
    {
      std::lock_guard lock(mutex_);
      trailer = trailer_;
    }
    return trailer ? trailer(written) : std::vector<Bytes>{};
  }

  void deliver(const std::vector<Bytes>& reports) {
    for (const auto& r : reports) {
      const auto length = static_cast<uint32_t>(r.size());
      Producer<IIHardwareDevice::Read>::produce([r, length](IIHardwareDevice::Read* s) { s->onRead(r, 0, length); },
                                                "ReceiverHid::onRead");
    }
  }

  int32_t pid_;
  std::mutex mutex_;
  std::vector<Bytes> written_;
  std::atomic<bool> linkAcknowledgementFirst_{false};
  Trailer trailer_;
  // Last: it ends first, so no delivery runs while the rest goes.
  std::unique_ptr<vurov::testing::ReportDeliveryThread> delivery_;
};

class TestManager : public IDeviceManager {
 public:
  TestManager() : queue_("receiver test jobs", job_queue_type::nonblocking, 1) { share_internal_job_queue(queue_); }
  ~TestManager() override { queue_.stop(); }
  // Waits until every job queued so far has run.
  void flush() {
    auto done = std::make_shared<std::promise<void>>();
    auto ran = done->get_future();
    executor(queue_).run_job(job([done] { done->set_value(); }, job::invoker::create(), "flush"));
    ran.wait();
  }
  bool config_get(ConfigItem, bool* value) override {
    *value = false;
    return true;
  }
  std::map<int32_t, PellarDevice> config_get_pellar_devices() override { return {}; }
  void sentry_event(SentryEvent::Severity, SentryEvent::Category, std::string, bool) override {}
  bool is_active() override { return true; }
  // Tells the device objects that the library became active or inactive.
  void publishActive(bool active) {
    Producer<IIDeviceManager::ActiveChanged>::produce([active](IIDeviceManager::ActiveChanged* s) {
      s->onActiveChanged(active);
    }, "TestManager::ActiveChanged");
  }
  // The manager's report of an error nobody waits for.
  void report_unreported_error(const char* module) override {
    if (errcode == ErrorCode::Success) return;
    std::lock_guard lock(mutex_);
    unreported_.push_back(std::string(module) + " " + std::to_string(static_cast<int>(errcode)) + " " +
                          (errcode_str ? errcode_str : ""));
  }
  std::vector<std::string> unreported() {
    std::lock_guard lock(mutex_);
    return unreported_;
  }

 private:
  job_queue queue_;
  std::mutex mutex_;
  std::vector<std::string> unreported_;
};

// Deliveries run at once on the publishing thread while the recorder lives.
class Recorder {
 public:
  ~Recorder() { retire(); }
  safe_executor executor() { return token_.executor(); }
  // See DeliveryToken::retire: the most derived recorder calls it first in its destructor.
  void retire() { token_.retire(); }
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(entry));
  }
  std::vector<std::string> log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  size_t count(const std::string& entry) {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count(log_.begin(), log_.end(), entry));
  }
  void clear() {
    std::lock_guard lock(mutex_);
    log_.clear();
  }

 private:
  vurov::testing::DeliveryToken token_;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

// "plug <path> <pid>", "unplug <path> <pid>".
class PlugRecorder : public Subscriber<IIHardwareBus::PlugUnplug>, public Recorder {
 public:
  ~PlugRecorder() { retire(); }
  void onPlug(std::shared_ptr<IHardwareDevice> d) override {
    add("plug " + d->path() + " " + std::to_string(d->pid()));
  }
  void onUnplug(std::shared_ptr<IHardwareDevice> d) override {
    add("unplug " + d->path() + " " + std::to_string(d->pid()));
  }
};

// "read <bytes 0-3 in hex>", "connect", "disconnect", "fast-disconnect", "write", "traffic".
class SlotRecorder : public Subscriber<IIHardwareDevice::Read>,
                     public Subscriber<IIHardwareDevice::Connect>,
                     public Subscriber<IIHardwareDevice::FastDisconnect>,
                     public Subscriber<IIHardwareDevice::Write>,
                     public Recorder {
 public:
  ~SlotRecorder() { retire(); }
  void follow(const std::shared_ptr<IHardwareDevice>& d) {
    Subscriber<IIHardwareDevice::Read>::subscribe(d, executor());
    Subscriber<IIHardwareDevice::Connect>::subscribe(d, executor());
    Subscriber<IIHardwareDevice::FastDisconnect>::subscribe(d, executor());
  }
  void onRead(Bytes report, uint32_t, uint32_t) override {
    char text[32];
    std::snprintf(text, sizeof text, "read %02x %02x %02x %02x", report[0], report[1], report[2], report[3]);
    add(text);
  }
  void onConnect(std::shared_ptr<IHardwareDevice>) override { add("connect"); }
  void onDisconnect(std::shared_ptr<IHardwareDevice>) override { add("disconnect"); }
  void onFastDisconnect() override { add("fast-disconnect"); }
  void onWrite(Bytes report, ErrorCode, uint32_t) override { add("write " + std::to_string(report[1])); }
  void onTrafficRead(Bytes report, ErrorCode, uint32_t) override { add("traffic " + std::to_string(report[1])); }
};

// The receiver's events as texts.
class ReceiverRecorder : public Subscriber<IIReceiver::LockingChange>,
                         public Subscriber<IIReceiver::BleTorvPairing>,
                         public Subscriber<IIReceiver::BleTorvDiscovery>,
                         public Subscriber<IIReceiver::DfuControlTimeout>,
                         public Recorder {
 public:
  ~ReceiverRecorder() { retire(); }
  void follow(const std::shared_ptr<TavrinBus>& bus) {
    std::shared_ptr<IReceiver> r = bus;
    Subscriber<IIReceiver::LockingChange>::subscribe(std::static_pointer_cast<Producer<IIReceiver::LockingChange>>(r),
                                                     executor());
    Subscriber<IIReceiver::BleTorvPairing>::subscribe(
        std::static_pointer_cast<Producer<IIReceiver::BleTorvPairing>>(r), executor());
    Subscriber<IIReceiver::BleTorvDiscovery>::subscribe(
        std::static_pointer_cast<Producer<IIReceiver::BleTorvDiscovery>>(r), executor());
    Subscriber<IIReceiver::DfuControlTimeout>::subscribe(
        std::static_pointer_cast<Producer<IIReceiver::DfuControlTimeout>>(r), executor());
  }
  void onLockingChange(std::shared_ptr<IDevice>, LockingChange::State s, LockingChange::ErrorType e) override {
    add("lock " + std::to_string(static_cast<int>(s)) + " " + std::to_string(static_cast<int>(e)));
  }
  void onPairingStatusChange(std::shared_ptr<IDevice>, std::string address, int32_t index, BleTorvPairing::State s,
                             BleTorvPairing::ErrorType e) override {
    add("pairing " + address + " " + std::to_string(index) + " " + std::to_string(static_cast<int>(s)) + " " +
        std::to_string(static_cast<int>(e)));
  }
  void onPassKeyDisplay(std::shared_ptr<IDevice>, std::string address, std::vector<Byte> passKey) override {
    std::string digits;
    for (Byte b : passKey) digits += std::to_string(b);
    add("passkey " + address + " " + digits);
  }
  void onPassKeyEntry(std::shared_ptr<IDevice>, std::string address, BleTorvPairing::PassKeyCode code) override {
    add("passkey-entry " + address + " " + std::to_string(static_cast<int>(code)));
  }
  void onDiscoveryDeviceAdvertise(std::shared_ptr<IDevice>, ProtocolType, DeviceType type, int32_t pid,
                                  std::string address, int32_t, int32_t, vurov::BleTorvPairing::AuthenticationMethod,
                                  std::string name) override {
    add("advertise " + address + " " + std::to_string(pid) + " " + std::to_string(static_cast<int>(type)) + " " +
        name);
  }
  void onDiscoveryStatusChange(std::shared_ptr<IDevice>, BleTorvDiscovery::State s,
                               BleTorvDiscovery::ErrorType) override {
    add("discovery " + std::to_string(static_cast<int>(s)));
  }
  void onDiscoveryDeviceRecovery(std::shared_ptr<IDevice>, ProtocolType, int32_t pid, std::string address, int32_t,
                                 uint32_t, std::string name) override {
    add("recovery " + address + " " + std::to_string(pid) + " " + name);
  }
  void onDfuControlTimeout(std::shared_ptr<IDevice>) override { add("dfu-timeout"); }
};

inline sim::SimulatedReceiver::PairedDevice paired(uint16_t pid, std::string name, bool linkUp = true,
                                                   uint32_t serial = 0) {
  sim::SimulatedReceiver::PairedDevice d;
  d.productId = pid;
  d.name = std::move(name);
  d.linkUp = linkUp;
  d.serial = serial;
  return d;
}

class ReceiverBusFixture : public ::testing::Test {
 protected:
  void makeBus(int32_t pid = 0xC52B, unsigned slots = 6, bool bleTorv = false) {
    receiver = std::make_shared<sim::SimulatedReceiver>(slots, bleTorv);
    hid = ReceiverHid::create(receiver, pid);
    bus = TavrinBus::CreateTavrinBus(manager, hid, static_cast<int32_t>(slots));
    bus->engine().set_retry_delay([](int) { return 0u; });
    bus->engine().set_command_timeout(2000);
    bus->initDevice(manager);
  }
  void TearDown() override {
    if (bus) bus->uninitDevice();
    bus.reset();
    hid.reset();
  }
  void follow() { plugs.subscribe(bus, plugs.executor()); }
  // Waits until the receiver, the bus's job queue and the receiver again are idle.
  void quiet() {
    ASSERT_TRUE(hid->settle());
    manager->flush();
    ASSERT_TRUE(hid->settle());
  }
  // Waits until the bus's request engine is idle too, for chains that pass through all
  // three (an acknowledgement -> a job -> a request -> its answer -> a job -> ...): one round
  // delivers what the receiver sent, runs the queued jobs, passes an empty request behind
  // every queued one (the engine serves them in order) and runs the jobs their answers
  // queued; rounds repeat until one sends the receiver nothing. The empty requests leave
  // the engine's trace lines.
  void quietIncludingRequests() {
    for (int round = 0; round < 100; ++round) {
      const size_t before = hid->written().size();
      ASSERT_TRUE(hid->settle());
      manager->flush();
      bus->send({}, Cached::No, {}, {}, std::numeric_limits<int>::min(), RequestOptions::None).get();
      manager->flush();
      ASSERT_TRUE(hid->settle());
      if (hid->written().size() == before) return;
    }
    FAIL() << "the receiver bus never went quiet";
  }
  std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& d : bus->devices()) out.push_back(d->path());
    return out;
  }
  std::shared_ptr<TavrinDevice> slot(size_t i) {
    for (const auto& d : bus->internal_paired_devices())
      if (d->index() == static_cast<int32_t>(i)) return d;
    return nullptr;
  }

  std::shared_ptr<TestManager> manager = std::make_shared<TestManager>();
  std::shared_ptr<sim::SimulatedReceiver> receiver;
  std::shared_ptr<ReceiverHid> hid;
  std::shared_ptr<TavrinBus> bus;
  PlugRecorder plugs;
};

}  // namespace vurov::receiver_testing
