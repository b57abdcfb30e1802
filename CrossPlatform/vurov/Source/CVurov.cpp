#include "CrossPlatform/vurov/Source/CVurov.h"

#include "CrossPlatform/vurov/Source/DeviceManager.h"
// Its force-inclusion object comes first: every program on the facade registers the
// wireless-status feature with the feature factory.
#include "CrossPlatform/vurov/Source/Feature1D4BWirelessStatus.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/SelfEndingThreads.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

#include <algorithm>

namespace vurov {
namespace {

constexpr const char* kTag = "Vurov";

template <class T>
future<T> shutting_down_future() {
  return make_exceptional_future<T>(VurovExceptionShuttingDown());
}

[[noreturn]] void throw_shutting_down() { throw VurovExceptionShuttingDown(); }

}  // namespace

CVurov::CVurov(hid::Backend& hid_backend, uint32_t retry_delay_percent)
    : m_retry_delay_percent(std::clamp<uint32_t>(retry_delay_percent, 1, 100)) {
  m_make_manager = [&hid_backend, percent = m_retry_delay_percent] {
    DeviceManagerServices services = DeviceManagerServices::defaults(hid_backend);
    services.retry_delay_percent = percent;
    return std::make_shared<DeviceManager>(std::move(services));
  };
  VUROV_TRACE(kTag, 2, "CVurov constructor");
}

CVurov::CVurov(ManagerMaker make_manager) : m_make_manager(std::move(make_manager)) {
  VUROV_TRACE(kTag, 2, "CVurov constructor");
}

CVurov::~CVurov() {
  VUROV_TRACE(kTag, 2, "CVurov destructor");
  destroyed = true;
}

std::shared_ptr<IDeviceManager> CVurov::getimpl() {
  if (destroyed) return nullptr;
  std::lock_guard lock(impl_mutex);
  if (shutting_down) {
    VUROV_TRACE(kTag, 2, "retuning nullptr due to shutdown");
    errcode = ErrorCode::ShuttingDown;
    errcode_str = nullptr;
    errcode_sys = 0;
    return nullptr;
  }
  if (!impl) {
    VUROV_TRACE(kTag, 2, "creating cdevio DeviceManager");
    impl = m_make_manager();
  }
  return impl;
}

std::shared_ptr<IDeviceManager> CVurov::get_existing_impl() {
  if (destroyed) return nullptr;
  std::lock_guard lock(impl_mutex);
  return impl;
}

void CVurov::reset() {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (!destroyed) {
    std::shared_ptr<IDeviceManager> manager;
    {
      std::lock_guard lock(impl_mutex);
      manager = std::move(impl);
      impl.reset();
    }
    VUROV_TRACE(kTag, 2, "shutdown_async started");
    if (manager) {
      try {
        manager->shutdown_async().get();
      } catch (...) {
        VUROV_TRACE(kTag, 2, "shutdown_async exception");
      }
      // The job that completed the shutdown may still hold the manager for a moment; once
      // the queue has run past it, the manager goes here (unless another owner keeps
      // it), not on its own worker while the program is already ending.
      try {
        manager->internal_job_queue().run_impl([] {}, "CVurov reset").get();
      } catch (...) {
        VUROV_TRACE(kTag, 2, "internal job queue refused the last job");
      }
    }
    VUROV_TRACE(kTag, 2, "shutdown_async completed");
  }
  VUROV_TRACE(kTag, 2, "exit");
}

void CVurov::shutdown() {
  VUROV_TRACE(kTag, 2, "enter");
  shutting_down = true;
  reset();
  // Devices released during the shutdown may still finish their teardown (the last cache
  // write) on their write threads; the program ends after that, not in the middle of it
  // (its exit handlers would free what such a thread still uses). Their retry waits end
  // with the shutdown, so what is left is short work; the limit only guards against a
  // thread that hangs, and is wide enough for a machine that is slow or busy.
  if (!self_ending_threads::wait_until_none(std::chrono::seconds(10))) {
    VUROV_TRACE(kTag, 2, "%zu device threads still running", self_ending_threads::running());
  }
  VUROV_TRACE(kTag, 2, "exit");
}

// ---- forwarding ------------------------------------------------------------------------

future<void> CVurov::shutdown_async() {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->shutdown_async();
  return shutting_down_future<void>();
}

future<IIDeviceManager::DeviceList> CVurov::devices_async() {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->devices_async();
  return shutting_down_future<DeviceList>();
}

future<IIDeviceManager::DeviceList> CVurov::devices_on_bus_async(std::shared_ptr<IDevice> device) {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->devices_on_bus_async(std::move(device));
  return shutting_down_future<DeviceList>();
}

future<void> CVurov::set_persistent_data_directory_async(std::string directory) {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->set_persistent_data_directory_async(std::move(directory));
  return shutting_down_future<void>();
}

uint32_t CVurov::swid() {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->swid();
  throw_shutting_down();
}

void CVurov::swid(uint32_t id) {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->swid(id);
  throw_shutting_down();
}

uint32_t CVurov::retry_delay_percent() {
  // Read from the manager there is, never by making one (nor by noting a shutdown's error).
  if (auto manager = get_existing_impl()) return manager->retry_delay_percent();
  return m_retry_delay_percent;
}

bool CVurov::config_default(ConfigItem item) {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->config_default(item);
  throw_shutting_down();
}

bool CVurov::config_get(ConfigItem item) {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->config_get(item);
  throw_shutting_down();
}

future<void> CVurov::config_set_async(ConfigItem item, bool value) {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->config_set_async(item, value);
  return shutting_down_future<void>();
}

future<void> CVurov::config_add_pellar_device(int32_t pid, PellarDevice device) {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->config_add_pellar_device(pid, std::move(device));
  throw_shutting_down();
}

std::map<int32_t, PellarDevice> CVurov::config_get_pellar_devices() {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->config_get_pellar_devices();
  throw_shutting_down();
}

bool CVurov::is_active() {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->is_active();
  throw_shutting_down();
}

future<void> CVurov::set_active_async(bool active) {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->set_active_async(active);
  return shutting_down_future<void>();
}

void CVurov::report_unreported_error(const char* text) {
  if (auto manager = get_existing_impl()) {
    VUROV_TRACE(kTag, 2, "CVurov::report_unreported_error");
    manager->report_unreported_error(text);
    return;
  }
  VUROV_TRACE(kTag, 2, "skipping CVurov::report_unreported_error");
}

void CVurov::sentry_event(SentryEvent::Severity severity, SentryEvent::Category category, std::string text,
                          bool logfile) {
  if (auto manager = get_existing_impl()) {
    VUROV_TRACE(kTag, 2, "CVurov::sentry_event");
    manager->sentry_event(severity, category, std::move(text), logfile);
    return;
  }
  VUROV_TRACE(kTag, 2, "skipping CVurov::sentry_event");
}

IIDeviceManager::DeviceList CVurov::devices() {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->devices();
  return {};
}

IIDeviceManager::DeviceList CVurov::devices_on_bus(std::shared_ptr<IDevice> device) {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->devices_on_bus(std::move(device));
  return {};
}

bool CVurov::persistent_data_directory(std::string directory) {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->persistent_data_directory(std::move(directory));
  return false;
}

bool CVurov::set_active(bool active) {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) manager->set_active(active);
  return true;
}

bool CVurov::config_default(ConfigItem item, bool* value) {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->config_default(item, value);
  return false;
}

bool CVurov::config_get(ConfigItem item, bool* value) {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->config_get(item, value);
  return false;
}

bool CVurov::config_set(ConfigItem item, bool value) {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->config_set(item, value);
  return false;
}

// ---- subscriptions -----------------------------------------------------------------------

#define CVUROV_FORWARD_SUBSCRIPTION(Kind)                                                                 \
  void CVurov::manual_subscribe(IIDeviceManager::Kind* subscriber, safe_executor exec) {                 \
    VUROV_TRACE(kTag, 2, "%s", "");                                                                       \
    if (auto manager = getimpl())                                                                         \
      static_cast<Producer<IIDeviceManager::Kind>&>(*manager).manual_subscribe(subscriber, std::move(exec)); \
  }                                                                                                       \
  void CVurov::manual_unsubscribe(IIDeviceManager::Kind* subscriber) {                                   \
    if (auto manager = get_existing_impl()) {                                                             \
      VUROV_TRACE(kTag, 2, "%s", "");                                                                     \
      static_cast<Producer<IIDeviceManager::Kind>&>(*manager).manual_unsubscribe(subscriber);             \
      return;                                                                                             \
    }                                                                                                     \
    VUROV_TRACE(kTag, 2, "skipping CVurov::manual_unsubscribe");                                          \
  }

CVUROV_FORWARD_SUBSCRIPTION(ArrivalRemoval)
CVUROV_FORWARD_SUBSCRIPTION(ActiveChanged)
CVUROV_FORWARD_SUBSCRIPTION(UnreportedError)
CVUROV_FORWARD_SUBSCRIPTION(SentryEvent)
#undef CVUROV_FORWARD_SUBSCRIPTION

executor CVurov::internal_job_queue() {
  VUROV_TRACE(kTag, 2, "%s", "");
  if (auto manager = getimpl()) return manager->internal_job_queue();
  return immediate();
}

executor CVurov::device_lane() {
  if (auto manager = getimpl()) return manager->device_lane();
  return immediate();
}

// ---- conversions -------------------------------------------------------------------------

CVurov::operator std::shared_ptr<IDeviceManager>() {
  VUROV_TRACE(kTag, 2, "casting CVurov to an IDeviceManager");
  return getimpl();
}

template <class E>
std::shared_ptr<Producer<E>> CVurov::producer() {
  auto manager = getimpl();
  if (!manager) return nullptr;
  return std::shared_ptr<Producer<E>>(manager, static_cast<Producer<E>*>(manager.get()));
}

CVurov::operator std::shared_ptr<Producer<IIDeviceManager::ArrivalRemoval>>() {
  VUROV_TRACE(kTag, 2, "%s", "");
  return producer<IIDeviceManager::ArrivalRemoval>();
}

CVurov::operator std::shared_ptr<Producer<IIDeviceManager::ActiveChanged>>() {
  VUROV_TRACE(kTag, 2, "%s", "");
  return producer<IIDeviceManager::ActiveChanged>();
}

CVurov::operator std::shared_ptr<Producer<IIDeviceManager::UnreportedError>>() {
  VUROV_TRACE(kTag, 2, "%s", "");
  return producer<IIDeviceManager::UnreportedError>();
}

CVurov::operator std::shared_ptr<Producer<IIDeviceManager::SentryEvent>>() {
  VUROV_TRACE(kTag, 2, "%s", "");
  return producer<IIDeviceManager::SentryEvent>();
}

}  // namespace vurov
