/*
 * Drives a MacOSBus against simulated devices and fake services, and lets a test wait for what the
 * bus does on other threads. A test attaches devices, calls startBus(), looks a device up with
 * known() and subscribes a recorder to it. Callbacks append to the recorder's vectors under its
 * Waiter's mutex, and the test blocks in waitFor() until the recorded state matches. The services
 * are handed over when the bus is created, so replacements must be in place before startBus().
 */
#pragma once
// A HID bus on the simulated back end, with a device manager of the test's own, the
// simulator on a loop thread, and recorders of the bus's and devices' events.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/IDeviceManager.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "CrossPlatform/vurov/tests/DeliveryToken.h"
#include "Platform/bluetooth/FakePairedDevices.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/power/FakeSystemPower.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/SimulatedDevice.h"
#include "testing/Patience.h"

namespace vurov::testing {

using Bytes = std::vector<Byte>;

// Waits for a condition that other threads make true; a test fails instead of hanging.
class Waiter {
 public:
  // Notifies with the lock held: a waiter may destroy this object once it wakes.
  template <class F>
  void locked(F f) {
    // The mutex is not recursive: f must not call locked() or waitFor() on this object, nor a
    // recorder method that locks it, such as snapshot().
    std::lock_guard lock(mutex_);
    f();
    changed_.notify_all();
  }
  template <class Pred>
  bool waitFor(Pred pred) {
    std::unique_lock lock(mutex_);
    // The predicate is checked before the first wait, so a condition that already holds returns at
    // once. On timeout the result is the predicate's last value. It runs with the lock held and
    // reads the guarded fields directly.
    return changed_.wait_for(lock, corv::testing::patience(), pred);
  }
  std::mutex& mutex() { return mutex_; }

 private:
  // Also guards the fields of the recorder that owns this waiter, reached through mutex().
  std::mutex mutex_;
  std::condition_variable changed_;
};

class FakeDeviceManager : public IDeviceManager {
 public:
  FakeDeviceManager() : queue_("vurov internal jobs", job_queue_type::nonblocking, 1) {
    share_internal_job_queue(queue_);
  }
  // Stops the queue while the other members still exist: they are declared after queue_ and would
  // be destroyed before it.
  ~FakeDeviceManager() override { queue_.stop(); }

  // An item never passed to set() reads as false, because the map lookup inserts that default.
  // Bluetooth support is therefore off until a test turns it on.
  bool config_get(ConfigItem item, bool* value) override {
    std::lock_guard lock(mutex_);
    *value = config_[item];
    return true;
  }
  std::map<int32_t, PellarDevice> config_get_pellar_devices() override { return pellar_; }
  void sentry_event(SentryEvent::Severity severity, SentryEvent::Category category, std::string text,
                    bool logfile) override {
    std::lock_guard lock(mutex_);
    // Severity 3, category 2, text "device pid 0xC33A write error 0xE00002C0" and logfile true are
    // stored as "3/2 device pid 0xC33A write error 0xE00002C0 log".
    sentries_.push_back(std::to_string(static_cast<int>(severity)) + "/" + std::to_string(static_cast<int>(category)) +
                        " " + text + (logfile ? " log" : ""));
  }

  void set(ConfigItem item, bool value) {
    std::lock_guard lock(mutex_);
    config_[item] = value;
  }
  std::vector<std::string> sentries() {
    std::lock_guard lock(mutex_);
    return sentries_;
  }
  std::map<int32_t, PellarDevice> pellar_;

 private:
  job_queue queue_;
  std::mutex mutex_;
  std::map<ConfigItem, bool> config_;
  std::vector<std::string> sentries_;
};

// Records the bus's events as texts: "plug <path>", "unplug <path>", "power 1".
class BusEvents : public Subscriber<IIHardwareBus::PlugUnplug> {
 public:
  // Retires the token while waiter, log and plugged, which the callbacks use, still exist; they
  // are declared after it and so are destroyed first.
  ~BusEvents() override { token.retire(); }
  DeliveryToken token;
  void onPlug(std::shared_ptr<IHardwareDevice> d) override {
    waiter.locked([&] {
      log.push_back("plug " + d->path());
      plugged.push_back(d);
    });
  }
  void onUnplug(std::shared_ptr<IHardwareDevice> d) override {
    waiter.locked([&] { log.push_back("unplug " + d->path()); });
  }
  void onPowerChange(bool sleeping) override {
    waiter.locked([&] { log.push_back(sleeping ? "power 1" : "power 0"); });
  }
  // Takes the lock itself, so calling it inside a waitFor predicate would lock the same mutex
  // twice.
  size_t count(const std::string& entry) {
    std::lock_guard lock(waiter.mutex());
    return countHeld(entry);
  }
  // For waitFor predicates, which run with the lock held.
  size_t countHeld(const std::string& entry) const {
    return static_cast<size_t>(std::count(log.begin(), log.end(), entry));
  }
  std::vector<std::string> snapshot() {
    std::lock_guard lock(waiter.mutex());
    return log;
  }

  Waiter waiter;
  std::vector<std::string> log;
  // Strong references: a plugged device lives at least as long as this recorder.
  std::vector<std::shared_ptr<IHardwareDevice>> plugged;
};

// Records a device's events.
class DeviceEvents : public Subscriber<IIHardwareDevice::Read>,
                     public Subscriber<IIHardwareDevice::Write>,
                     public Subscriber<IIHardwareDevice::Connect>,
                     public Subscriber<IIHardwareDevice::FastDisconnect> {
 public:
  ~DeviceEvents() override { token.retire(); }
  safe_executor executor() { return token.executor(); }
  DeliveryToken token;
  void subscribeAll(const std::shared_ptr<IHardwareDevice>& d, safe_executor exec) {
    Subscriber<IIHardwareDevice::Write>::subscribe(d, exec);
    Subscriber<IIHardwareDevice::Connect>::subscribe(d, exec);
    Subscriber<IIHardwareDevice::FastDisconnect>::subscribe(d, exec);
    // Last, because the Read subscription opens the device: the other subscribers are then in
    // place for events the opening causes.
    Subscriber<IIHardwareDevice::Read>::subscribe(d, exec);
  }
  void onRead(Bytes report, uint32_t, uint32_t length) override {
    // The hook is copied under the lock and called after its release, so it may use the waiter or
    // write to the device. The report is recorded first: a test woken by reads cannot assume that
    // the hook has finished.
    std::function<void(const Bytes&)> hook;
    waiter.locked([&] {
      reads.push_back(report);
      lengths.push_back(length);
      hook = onReadHook;
    });
    if (hook) hook(report);
  }
  void onWrite(Bytes bytes, ErrorCode code, uint32_t sys) override {
    // Empty bytes mark a failure. A failed write logs "write" and later "write-failed"; when
    // access is first refused, "denied", "fast-disconnect" and "disconnect" come between them.
    waiter.locked([&] { writes.push_back({bytes, code, sys}); log.push_back(bytes.empty() ? "write-failed" : "write"); });
  }
  void onConnect(std::shared_ptr<IHardwareDevice>) override { waiter.locked([&] { log.push_back("connect"); }); }
  void onDisconnect(std::shared_ptr<IHardwareDevice>) override { waiter.locked([&] { log.push_back("disconnect"); }); }
  void onAccessDenied() override { waiter.locked([&] { log.push_back("denied"); }); }
  void onAccessRestored() override { waiter.locked([&] { log.push_back("restored"); }); }
  void onFastDisconnect() override { waiter.locked([&] { log.push_back("fast-disconnect"); }); }

  struct WriteEvent {
    Bytes bytes;
    ErrorCode code;
    uint32_t sys;
  };
  std::vector<std::string> snapshot() {
    std::lock_guard lock(waiter.mutex());
    return log;
  }
  // An empty function turns the hook off for later reports, but a copy onRead has already taken
  // may still run.
  void setReadHook(std::function<void(const Bytes&)> hook) {
    std::lock_guard lock(waiter.mutex());
    onReadHook = std::move(hook);
  }
  void clear() {
    std::lock_guard lock(waiter.mutex());
    log.clear();
    writes.clear();
    reads.clear();
  }

  Waiter waiter;
  std::vector<Bytes> reads;
  std::vector<uint32_t> lengths;
  std::vector<WriteEvent> writes;
  std::vector<std::string> log;
  std::function<void(const Bytes&)> onReadHook;
};

inline safe_executor immediateExecutor() { return safe_executor(immediate().get_executor_impl()); }

class BusFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    simThread = std::thread([this] { simLoop.run(); });
    manager = std::make_shared<FakeDeviceManager>();
    services.power = power;
    services.paired = paired;
  }
  // Needs a completed SetUp: joining a thread that was never started throws, so a derived fixture
  // that skips before SetUp must return early here.
  void TearDown() override {
    events.reset();
    devices.clear();
    // The bus may end a moment later on one of its own threads (a job or a delivery still
    // holding it): no reference to it is left once the test's part of the teardown begins.
    std::weak_ptr<MacOSBus> ending = bus;
    bus.reset();
    const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
    while (!ending.expired() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(ending.expired()) << "the bus did not end";
    // The manager goes after the bus, whose jobs run on the manager's queue.
    manager.reset();
    // The simulated devices live on their loop: stop it before they go.
    simLoop.stop();
    // Once joined, no loop thread can touch the simulated devices cleared next.
    simThread.join();
    simulated.clear();
  }

  // Attaches a simulated device that speaks Vextor 2.0.
  sim::SimulatedDevice& attach(hid::DeviceInfo info) {
    // The vector holds pointers, so the returned reference stays valid when later calls make it
    // grow, until simulated is cleared.
    simulated.push_back(
        sim::SimulatedDevice::attach(backend, std::move(info), simLoop, std::make_shared<sim::VextorDevice>()));
    return *simulated.back();
  }

  void startBus() {
    bus = MacOSBus::create(manager, backend, services);
    events = std::make_unique<BusEvents>();
    events->subscribe(bus, events->token.executor());
  }

  // A USB device whose end the test holds (it sends raw packets), on a started bus.
  std::shared_ptr<MacOSDevice> startWithRawDevice(const std::string& path, hid::UniqueFd& deviceEnd) {
    // Attached before the start, so that enumeration finds it and known() can return it. The
    // caller owns the descriptor; closing it hangs up the device.
    deviceEnd = backend.attach(sim::usbDevice(path, 0xC33A));
    EXPECT_TRUE(deviceEnd);
    startBus();
    return known(path);
  }

  // Takes the bus's path, which can differ from the attached one: a mouse attached as "sim:ble-1"
  // is found under "/Bluetooth/C4:0A:1B:2C:3D:4E". Null if no listed device matches.
  std::shared_ptr<MacOSDevice> known(const std::string& path) {
    for (const auto& d : bus->devices())
      if (d->path() == path) return std::dynamic_pointer_cast<MacOSDevice>(d);
    return nullptr;
  }

  hid::SimulatedBackend backend;
  // Must keep running while idle, since the thread starts before any device is attached.
  runloop::AsioRunLoop simLoop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread simThread;
  std::vector<std::unique_ptr<sim::SimulatedDevice>> simulated;
  std::shared_ptr<power::FakeSystemPower> power = std::make_shared<power::FakeSystemPower>();
  std::shared_ptr<bluetooth::FakePairedDevices> paired = std::make_shared<bluetooth::FakePairedDevices>();
  MacOSBus::Services services;
  std::shared_ptr<FakeDeviceManager> manager;
  std::shared_ptr<MacOSBus> bus;
  std::unique_ptr<BusEvents> events;
  std::vector<std::shared_ptr<MacOSDevice>> devices;
};

}  // namespace vurov::testing
