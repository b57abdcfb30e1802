#pragma once
// A receiver bus with nothing behind it, for the fuzz target and the benchmarks: the
// receiver's HID device takes every write and answers none, and the manager only supplies
// its job queue. Reports are fed to the bus directly (onRead).

#include <map>
#include <memory>
#include <string>

#include "CrossPlatform/vurov/Source/IDeviceManager.h"
#include "CrossPlatform/vurov/Source/IHardwareDevice.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/TavrinBus.h"

namespace vurov::receiver_testing {

class QuietReceiverHid : public IHardwareDevice {
 public:
  bool connected() override { return true; }
  bool open() override { return true; }
  void close() override {}
  future<void> write(std::vector<Byte>, bool) override { return make_ready_future(); }
  std::shared_ptr<IHardwareBus> bus() override { return nullptr; }
  std::string path() override { return "quiet:receiver"; }
  int32_t pid() override { return 0xC52B; }
  std::string name() override { return "Receiver"; }
  future<std::string> name_async() override { return make_ready_future(std::string("Receiver")); }
  BusType bus_type() override { return BusType::USB; }
  int bus_port() override { return 0; }
};

class QuietManager : public IDeviceManager {
 public:
  QuietManager() : queue_("quiet receiver jobs", job_queue_type::nonblocking, 1) { share_internal_job_queue(queue_); }
  ~QuietManager() override { queue_.stop(); }
  bool config_get(ConfigItem, bool* value) override {
    *value = false;
    return true;
  }
  std::map<int32_t, PellarDevice> config_get_pellar_devices() override { return {}; }
  void sentry_event(SentryEvent::Severity, SentryEvent::Category, std::string, bool) override {}
  bool is_active() override { return true; }
  void report_unreported_error(const char*) override {}

 private:
  job_queue queue_;
};

// A bus whose requests fail at once instead of waiting for answers that never come.
inline std::shared_ptr<TavrinBus> quietBus(const std::shared_ptr<QuietManager>& manager, int32_t slots) {
  auto bus = TavrinBus::CreateTavrinBus(manager, std::make_shared<QuietReceiverHid>(), slots);
  bus->engine().set_retry_delay([](int) { return 0u; });
  bus->engine().set_retries(0, 0, 0);
  bus->engine().set_command_timeout(1);
  bus->initDevice(manager);
  return bus;
}

}  // namespace vurov::receiver_testing
