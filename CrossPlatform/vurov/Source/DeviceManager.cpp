// The device manager as an object: construction and destruction, the software id, the
// active state, sleep and wake, shutdown, the device lists and the two reports.

#include "CrossPlatform/vurov/Source/DeviceManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

constexpr const char* kTag = "DeviceManager";

// Yields 10 to 14, for example 12 when rand() returns 7, which stays inside the 1 to 15 that
// set_swid accepts.
uint32_t random_swid() { return static_cast<uint32_t>(std::rand() % 5 + 10); }

}  // namespace

// The percentage is clamped to 1 to 100, so 0 becomes 1 and 250 becomes 100. It is read from
// m_services, not from the parameter, which has been moved from by then; this relies on m_services
// being declared first.
DeviceManager::DeviceManager(DeviceManagerServices services)
    : m_services(std::move(services)),
      m_retry_delay_percent(std::clamp<uint32_t>(m_services.retry_delay_percent, 1, 100)),
      m_job_queue("vurov internal jobs", job_queue_type::nonblocking, 1),
      m_lanes("vurov device lanes") {
  VUROV_TRACE(kTag, 2, "-api- %p", static_cast<void*>(this));
  const auto clock = std::chrono::steady_clock::now().time_since_epoch();
  // The defaults are filled in completely before m_config is built on them.
  m_default_config = std::make_shared<Configuration>();
  m_default_config->set(ConfigItem::Bluetooth, false);
  m_default_config->set(ConfigItem::Ble, false);
  m_default_config->set(ConfigItem::BleMonitor, true);
  m_default_config->set(ConfigItem::Ravlo, false);
  m_default_config->set(ConfigItem::BleDisableCccd, false);
  m_default_config->set(ConfigItem::Tavrin, false);
  m_default_config->set(ConfigItem::Usb, false);
  m_default_config->set(ConfigItem::TavrinBrb, true);
  m_default_config->set(ConfigItem::GenericCache, false);
  m_default_config->set(ConfigItem::ResetPolicy2, true);
  m_default_config->set(kConfigItem13, false);
  m_config = std::make_shared<Configuration>(m_default_config);
  // Keeps the low 32 bits of the steady clock's microseconds. The trace prints them as a signed
  // number, so a seed above 2147483647 shows as negative.
  const auto seed =
      static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(clock).count() & 0xFFFFFFFFu);
  VUROV_TRACE(kTag, 2, "using seed %d for random", static_cast<int>(seed));
  m_cfg_bluetooth = m_cfg_ble = m_cfg_tavrin = m_cfg_usb = false;
  // Has to come before random_swid below, which draws from this generator. The seed applies to
  // rand() in the whole process, not just to the manager.
  std::srand(seed);
  share_internal_job_queue(m_job_queue);
  m_swid = random_swid();
}

DeviceManager::~DeviceManager() {
  VUROV_TRACE(kTag, 2, "-api- %p", static_cast<void*>(this));
  VUROV_TRACE(kTag, 2, "Removing busses");
  // An exception leaving a destructor would end the process, so a standard exception from a bus
  // removal is logged and the queues are still stopped. It also ends the loop, leaving the
  // remaining busses to the destruction of the members.
  try {
    // The loop runs over a copy, so removeBus is free to change the set.
    const auto busses = m_hardware_busses;
    for (const auto& bus : busses) removeBus(bus);
  } catch (const std::exception& e) {
    VUROV_TRACE(kTag, 0, "exception while removing busses: %s", e.what());
  }
  VUROV_TRACE(kTag, 2, "Stopping internal job queue");
  m_job_queue.stop();
  m_lanes.stop();
  VUROV_TRACE(kTag, 2, "Exit");
}

// Since shared_from_this needs a living owner, this cannot be used in the constructor or the
// destructor.
weak_executor DeviceManager::job_executor() const {
  std::shared_ptr<const void> owner = shared_from_this();  // std::bad_weak_ptr when not owned
  return weak_executor(m_job_queue, std::const_pointer_cast<void>(owner));
}

// Does not go through m_job_queue, so a callback run this way gets no ordering with the manager's
// jobs from it. Code that touches the device list or the bus sets belongs on job_executor.
weak_executor DeviceManager::immediate_executor() const {
  std::shared_ptr<const void> owner = shared_from_this();
  return weak_executor(immediate(), std::const_pointer_cast<void>(owner));
}

// Each call makes a new lane. Jobs that must keep their order have to share one returned executor,
// not ask for a lane each.
executor DeviceManager::device_lane() { return m_lanes.new_lane("vurov device lane"); }

// ---- software id ---------------------------------------------------------------------

uint32_t DeviceManager::swid() { return m_swid; }

void DeviceManager::swid(uint32_t id) { set_swid(id); }

uint32_t DeviceManager::retry_delay_percent() { return m_retry_delay_percent; }

// An id outside 1 to 15 is replaced, not refused: 7 is kept, while 0 and 16 each lead to a random
// id from 10 to 14. A caller that needs the id in force reads it back with swid().
void DeviceManager::set_swid(uint32_t id) { m_swid = (id >= 1 && id <= 15) ? id : random_swid(); }

// ---- active state, sleep and wake ----------------------------------------------------

bool DeviceManager::is_active() { return m_active; }

future<void> DeviceManager::set_active_async(bool active) {
  return job_executor().run_impl(
      [this, active] {
        VUROV_TRACE(kTag, 2, "-api- DeviceManager::set_active_async active=%s", active ? "true" : "false");
        std::shared_ptr<DeviceManager> self = shared_from_this();
        // The manager listens to its own event, and subscribes before producing so that it hears
        // this very change. Delivery through job_executor makes onActiveChanged a job of its own,
        // in turn with the others.
        Subscriber<IIDeviceManager::ActiveChanged>::subscribe(
            std::shared_ptr<Producer<IIDeviceManager::ActiveChanged>>(self), job_executor());
        const bool old = m_active.exchange(active);
        // Only a repeated false is dropped. A repeated true is still announced and makes the
        // busses enumerate again; since m_active starts as true, even a first call with true has
        // this effect.
        if (old == active && !active) return;
        VUROV_TRACE(kTag, 2, "-api- producing onActiveChanged");
        Producer<IIDeviceManager::ActiveChanged>::produce(
            [active](IIDeviceManager::ActiveChanged* s) { s->onActiveChanged(active); },
            "DeviceManager::ActiveChanged::onActiveChanged");
      },
      "DevMgr set_active");
}

void DeviceManager::onActiveChanged(bool active) {
  VUROV_TRACE(kTag, 3, "DeviceManager::onActiveChanged(active = %d)", active ? 1 : 0);
  if (!active) return;
  // A copy, so the set may change while the busses are being called. The enumerations are started
  // and not waited for.
  const auto busses = m_busses;
  for (const auto& bus : busses) {
    bus->enumerate_devices().ignore();
    bus->devices();
  }
}

void DeviceManager::onPowerChange(bool standBy) {
  VUROV_TRACE(kTag, 2, "DeviceManager::onPowerChange(standBy=%d)", standBy ? 1 : 0);
  // Going to sleep needs no work; what follows runs on waking only. The busses look for devices
  // again, and each known device is asked to confirm its configuration.
  if (standBy) return;
  const auto busses = m_busses;
  for (const auto& bus : busses) bus->enumerate_devices().ignore();
  const auto list = m_deviceList;
  for (const auto& [hwdev, device] : list)
    if (device) device->confirm_configuration();
}

// ---- shutdown ------------------------------------------------------------------------

future<void> DeviceManager::shutdown_async() {
  return job_executor().run_impl(
      [this] {
        VUROV_TRACE(kTag, 2, "Resetting devices");
        std::vector<future<void>> shutdowns;
        // Each shutdown is started in this loop, before any of them is waited for. A device that
        // throws at once is stored as a failed future, so it does not keep the devices after it
        // from being shut down.
        for (const auto& [hwdev, device] : m_deviceList) {
          if (!device) continue;
          try {
            shutdowns.push_back(device->shutdown_async());
          } catch (...) {
            shutdowns.push_back(make_exceptional_future<void>(std::current_exception()));
          }
        }
        // Links the futures in list order: with devices A, B and C the chain waits for A, then B,
        // then C. With no devices it stays the ready future and completes at once.
        future<void> chain = make_ready_future();
        for (auto& next : shutdowns) {
          chain = chain.on(immediate()).then(
              [next](future<void> previous) mutable {
                // An earlier outcome is not fetched with get(), so it does not stop the chain; the
                // future returned to the caller carries the outcome of the last device.
                previous.ignore();
                return std::move(next);
              },
              "DevMgr shutdown_async next device");
        }
        return chain;
      },
      "shutdown_async");
}

// ---- device lists --------------------------------------------------------------------

future<IIDeviceManager::DeviceList> DeviceManager::devices_async() {
  VUROV_TRACE(kTag, 2, "enter");
  return job_executor().run_impl(
      [this] {
        VUROV_TRACE(kTag, 2, "DeviceManager::devices_async on jobqueue");
        return lazyInitializeHardwareBusses()
            .on(job_executor())
            .then(
                [this](future<void> connected) {
                  // Rethrows a failed initialisation, so the caller gets the error and not an
                  // empty list that looks like no devices.
                  connected.get();
                  // Refreshed before the list is built from m_deviceList.
                  for (const auto& bus : m_hardware_busses) bus->refresh();
                  DeviceList list;
                  for (const auto& [hwdev, device] : m_deviceList) {
                    // The log state is tested first, so pid() is not called on the devices while
                    // logging is off.
                    if (runtime_log::enabled() && device)
                      VUROV_TRACE(kTag, 2, "-api- DeviceManager::devices_async device pid %x", device->pid());
                    list.push_back(device);
                  }
                  VUROV_TRACE(kTag, 2, "-api- DeviceManager::devices_async exit, returned %d devices:",
                              static_cast<int>(list.size()));
                  return list;
                },
                "DevMgr devices lazyInit");
      },
      "DevMgr devices");
}

future<IIDeviceManager::DeviceList> DeviceManager::devices_on_bus_async(std::shared_ptr<IDevice> device) {
  return job_executor().run_impl(
      [this, device] {
        DeviceList list;
        // The bus the device stands for: itself (a receiver) or the accessory bus it hosts.
        auto bus = device_is_bus(device);
        // A device that is not a bus gives an empty list, not an error.
        if (!bus) return list;
        for (const auto& [hwdev, child] : m_deviceList)
          if (hwdev->bus() == bus) list.push_back(child);
        return list;
      },
      "DevMgr devices_on_bus");
}

// Runs as a job, so the fields are copied between other jobs and belong to one moment.
future<DeviceManager::State> DeviceManager::state_async() {
  return job_executor().run_impl(
      [this] {
        State state;
        state.connected = m_connected;
        // True while a shared future of an initialisation is held, whether or not it has
        // completed.
        state.initializing = m_initializing.valid();
        state.repeat_requested = m_repeat_requested;
        state.addbus_retry_count = m_addbus_retry_count;
        state.busses = m_busses;
        state.hardware_busses = m_hardware_busses;
        state.addbus_retry_busses = m_addbus_retry_busses;
        state.persistent_data_directory = m_persistent_data_directory;
        return state;
      },
      "DevMgr state");
}

// ---- reports -------------------------------------------------------------------------

void DeviceManager::report_unreported_error(const char* text) {
  // The last error belongs to the calling thread, so its parts are copied here first; the
  // subscribers' callback uses these copies and does not read errcode again.
  const ErrorCode code = errcode;
  if (code == ErrorCode::Success) return;
  const char* detail = errcode_str;
  const unsigned long sys = static_cast<unsigned long>(errcode_sys);
  // A null text becomes an empty one, and the string gives the callback a copy that does not
  // depend on the caller's buffer.
  std::string reporter = text ? text : "";
  VUROV_TRACE(kTag, 1, "%s: %s (code %d, detail %s, sys %lu)", reporter.c_str(), errstring().c_str(),
              static_cast<int>(code), detail ? detail : "none", sys);
  Producer<IIDeviceManager::UnreportedError>::produce(
      [reporter, code, detail, sys](IIDeviceManager::UnreportedError* s) {
        s->onUnreportedError(reporter.c_str(), code, detail, sys);
      },
      "DeviceManager::UnreportedError::onUnreportedError");
}

void DeviceManager::sentry_event(SentryEvent::Severity severity, SentryEvent::Category category, std::string text,
                                 bool logfile) {
  VUROV_TRACE(kTag, 2, "severity %d, category %d, text %s, logfile %d", static_cast<int>(severity),
              static_cast<int>(category), text.c_str(), logfile ? 1 : 0);
  // The text is captured by value, so a subscriber may be called after this method has returned.
  Producer<IIDeviceManager::SentryEvent>::produce(
      [severity, category, text, logfile](IIDeviceManager::SentryEvent* s) {
        s->onSentryEvent(severity, category, text, logfile);
      },
      "DeviceManager::SentryEvent::onSentryEvent");
}

}  // namespace vurov
