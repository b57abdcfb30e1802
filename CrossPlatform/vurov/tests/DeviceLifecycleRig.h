#pragma once
// What a device object needs around it in tests: a manager with the internal job queue,
// device lanes as the library's manager hands them out, configuration items and an
// active state; a hardware device whose connection the test
// switches and whose writes a simulated device model answers on a delivery thread; manual
// timers the test fires; a source of input diversion; and a recorder of the device's
// Connect and ConfigChange events.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/SerialLane.h"
#include "Simulator/VextorDevice.h"

namespace vurov::testing {

class RigManager : public IDeviceManager {
 public:
  RigManager();
  ~RigManager() override;

  bool config_get(ConfigItem item, bool* value) override;
  std::map<int32_t, PellarDevice> config_get_pellar_devices() override { return {}; }
  void sentry_event(SentryEvent::Severity, SentryEvent::Category, std::string, bool) override {}
  bool is_active() override { return active_; }
  executor device_lane() override;

  void setConfig(ConfigItem item, bool on);
  // Stores the state and produces ActiveChanged.
  void setActive(bool active);
  // Waits until the job queue and every lane handed out ran everything queued so far, and
  // what that queued, a few rounds deep.
  void settle(int rounds = 8);
  job_queue& jobs() { return jobs_; }

 private:
  job_queue jobs_;
  lane_pool lanes_{"rig device lanes"};
  std::atomic<bool> active_{true};
  std::mutex mutex_;
  std::vector<executor> handed_out_;
  std::map<ConfigItem, bool> config_{{ConfigItem::ResetPolicy2, true}, {ConfigItem::TavrinBrb, true}};
};

class RigHardwareDevice : public IHardwareDevice {
 public:
  RigHardwareDevice(std::shared_ptr<sim::VextorDevice> model, BusType bus = BusType::USB,
                    FeatureProtocol protocol = FeatureProtocol::Vxr20);
  ~RigHardwareDevice() override;

  bool connected() override { return connected_; }
  uint64_t denied() override { return 0; }
  bool open() override { return true; }
  void close() override { ++closes_; }
  future<void> write(std::vector<Byte> message, bool blocking) override;
  std::shared_ptr<IHardwareBus> bus() override { return nullptr; }
  std::string path() override { return "rig:device"; }
  void paths(std::vector<std::string>* list) override;
  int32_t pid() override { return 0x4082; }
  std::string name() override { return "Rig Mouse"; }
  future<std::string> name_async() override;
  int activity() override { return 0; }
  BusType bus_type() override { return bus_; }
  int bus_port() override { return 2; }
  void storeCommandTime() override {}
  int32_t commandTimeoutInMs() override { return 3000; }
  int32_t lastResponseTimeMs() override { return 0; }
  void setActualResponseTimeMs(int32_t) override {}
  PlatformHandle handle() override { return nullptr; }
  bool verify_connection_following_timeout() override { return connected_; }
  FeatureProtocol feature_protocol() override { return protocol_; }

  // ---- the test's hand ----
  // Sets the state and produces the event (the device's subscription delivers it on the job queue).
  void connect();
  void disconnect();
  void fastDisconnect();
  void accessDenied();
  // Delivers a report as if the device sent it.
  void inject(std::vector<Byte> report);
  // Whether the model answers (false: every write goes unanswered).
  void setAnswering(bool on) { answering_ = on; }
  // Keeps the model's answers back until released; releasing delivers them in order.
  void holdAnswers();
  void releaseAnswers();
  // Each answer arrives this much after its write (benchmarks of round trips).
  void setLatency(std::chrono::microseconds latency) { latency_ = latency; }
  void failNames(int n) { nameFailures_ = n; }
  void settle();
  // Whether the last write gets no answer (silent, or the model had none): a request waiting
  // for it has timed out whatever its time-out, while a held or late answer is waited for.
  bool lastWriteUnanswered() const { return lastWriteUnanswered_; }

  std::vector<std::vector<Byte>> writes();
  void clearWrites();
  int closes() const { return closes_; }
  int nameReads() const { return nameReads_; }

 private:
  std::shared_ptr<sim::VextorDevice> model_;
  const BusType bus_;
  const FeatureProtocol protocol_;
  job_queue delivery_;
  std::atomic<bool> connected_{false};
  std::atomic<bool> answering_{true};
  std::atomic<std::chrono::microseconds> latency_{std::chrono::microseconds{0}};
  std::atomic<int> closes_{0};
  std::atomic<int> nameReads_{0};
  std::atomic<int> nameFailures_{0};
  std::atomic<bool> lastWriteUnanswered_{false};
  std::mutex mutex_;
  std::vector<std::vector<Byte>> writes_;
  bool holding_ = false;
  std::vector<std::vector<Byte>> held_;
};

// A timer the test fires by hand.
class ManualTimer : public ITimer {
 public:
  explicit ManualTimer(int id) : id_(id) {}
  int id() const { return id_; }
  bool start(int32_t milliseconds) override;
  void start_if_inactive(int32_t milliseconds) override;
  bool stop() override;
  bool running();

  // Ends the countdown now: produces the event when it was running.
  bool fire();
  // Every start that (re)armed the timer, in milliseconds.
  std::vector<int32_t> starts();
  int stops();

 private:
  const int id_;
  std::mutex mutex_;
  bool running_ = false;
  std::vector<int32_t> starts_;
  int stops_ = 0;
};

class RigDiversion : public InputDiversionSource {
 public:
  State state() override;
  std::shared_ptr<void> watch(std::function<void()> changed) override;
  void set(bool keyboard, bool mouse);

 private:
  std::mutex mutex_;
  State state_;
  std::shared_ptr<std::function<void()>> changed_;
};

// Records the Connect and ConfigChange events of a device as words, in order.
class EventLog : public Subscriber<IIDevice::Connect>, public Subscriber<IIDevice::ConfigChange> {
 public:
  void attach(const std::shared_ptr<Device>& device);
  std::vector<std::string> events();
  void clear();

  void onConnect(std::shared_ptr<IDevice>) override { add("connect"); }
  void onConnect(std::shared_ptr<IDevice>, bool retained) override {
    add(retained ? "connect(retained)" : "connect(lost)");
  }
  void onDisconnect(std::shared_ptr<IDevice>) override { add("disconnect"); }
  void onFirmwareChanged(std::shared_ptr<IDevice>) override { add("firmware-changed"); }
  void onUnresponsive(std::shared_ptr<IDevice>) override { add("unresponsive"); }
  void onUnresponsiveTimeout(std::shared_ptr<IDevice>) override { add("unresponsive-timeout"); }
  void onAccessDenied(std::shared_ptr<IDevice>) override { add("access-denied"); }
  void onAccessRestored(std::shared_ptr<IDevice>) override { add("access-restored"); }
  void onConfigChange() override { add("config-change"); }

 private:
  void add(std::string event);
  std::mutex mutex_;
  std::vector<std::string> events_;
};

// A device object in a rig: manager, hardware device, manual timers and diversion source.
// Its requests wait for their answers as long as the hardware device will answer them, and
// time out at once when it will not: no outcome depends on how fast the machine is.
struct LifecycleRig {
  explicit LifecycleRig(std::shared_ptr<sim::VextorDevice> model, BusType bus = BusType::USB,
                     std::map<ConfigItem, bool> config = {});
  ~LifecycleRig();

  std::shared_ptr<ManualTimer> timer(int id);
  // Settles the hardware device's deliveries and the job queue.
  void settle();
  // Settles until `done` holds; false when it still does not after a few seconds.
  bool settleUntil(const std::function<bool()>& done);
  // A fresh feature object that marks the device configured (its event is not kept).
  void markConfigured();

  std::shared_ptr<RigManager> manager;
  std::shared_ptr<RigHardwareDevice> hardware;
  std::shared_ptr<RigDiversion> diversion;
  std::map<int, std::shared_ptr<ManualTimer>> timers;
  std::shared_ptr<Device> device;
  std::shared_ptr<EventLog> log;
};

}  // namespace vurov::testing
