// The device object's connection lifecycle: the hardware device's connection, the
// library's active state and the diversion of input to another computer become the
// device's Connect events; the four timers; and the events of the request engine and of
// the hardware device's traffic.
//
//   Idle --first connected_async / Connect subscriber / write--> Connecting
//   Connecting, Disconnected --hw connect (active, not diverted)--> Connected: onConnect, onConnect(settings)
//     (with the settings check: one at a time, telling only the latest connection's settings)
//   Connected --hw connect--> Connected: firmware-check timer (1000 ms)
//   any --hw connect while inactive--> unchanged: deactivation timer (5000 ms) if configured
//   any --hw connect while diverted--> unchanged: reset_to_oob
//   Connecting, Connected --hw disconnect--> Disconnected: onDisconnect; timers 0, 2, 3 stopped
//   Connected --library inactive--> Disconnected: onDisconnect; deactivation timer if configured
//   Inactive --library active--> as a hardware connect
//   any --diversion starts--> Disconnected: onDisconnect, reset_to_oob
//   Diverted --diversion ends--> as a hardware connect
//   Connected --quarantine over--> unchanged: onUnresponsiveTimeout
//   any --hw connect or reported reconnect (0x1D4B) while quarantined--> quarantine over: onUnresponsiveTimeout
//   any --wake (confirm_configuration), started and hw connected--> as a hardware connect
//
// The hardware's connects and disconnects reach the job queue coalesced: one delivery at a
// time carries what they amount to (a disconnection among them first, then the latest
// state), so a link that flaps at any rate costs one job at a time.

#include <chrono>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/IReceiver.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Device";

}  // namespace

// ---- following the hardware device ------------------------------------------------------------

bool Device::start_connecting() {
  {
    std::lock_guard lock(m_connecting_mutex);
    if (m_connecting_started) return true;
    m_connecting_started = true;
  }
  // A receiver does not watch the diversion.
  if (dynamic_cast<IReceiver*>(this) == nullptr) {
    std::weak_ptr<Device> weak = weak_from_this();
    // The observer calls back at once and on each change; the work runs on the job queue.
    m_uc_observer.enable([weak] {
      auto self = weak.lock();
      if (!self) return;
      try {
        self->job_queue()
            .run_impl(
                [weak] {
                  if (auto device = weak.lock()) device->on_diversion_changed();
                },
                "")
            .ignore();
      } catch (const std::exception&) {
        // the device or its job queue is going away
      }
    });
    m_keyboard_diverted = m_uc_observer.is_keyboard_diverted();
    m_mouse_diverted = m_uc_observer.is_mouse_diverted();
  }
  VUROV_TRACE(kTag, 2, "%p subscribing to Connect events", static_cast<void*>(this));
  Subscriber<IIHardwareDevice::Connect>::subscribe(m_link->hwdev(), immediate_executor());
  m_link->follow_fast_disconnect();
  if (m_link->hwdev()->connected()) {
    start_reading();
    m_connected = m_active && !m_keyboard_diverted && !m_mouse_diverted;
  } else {
    m_connected = false;
  }
  return true;
}

bool Device::start_reading() {
  VUROV_TRACE(kTag, 4, "%p subscribing to Read events", static_cast<void*>(this));
  m_link->start_reading();
  return true;
}

void Device::on_diversion_changed() {
  const bool keyboard = m_uc_observer.is_keyboard_diverted();
  const bool mouse = m_uc_observer.is_mouse_diverted();
  if (!keyboard && !mouse) {
    const bool was_diverted = m_keyboard_diverted || m_mouse_diverted;
    m_keyboard_diverted = false;
    m_mouse_diverted = false;
    m_link->engine().set_universal_connect_active(false);
    if (was_diverted) {
      VUROV_TRACE(kTag, 2, "Universal access ended %x", pid());
      if (m_link->hwdev()->connected()) connect_now(nullptr);
    }
    return;
  }
  if (m_mouse_diverted) {
    m_keyboard_diverted = keyboard;
    m_mouse_diverted = mouse;
    return;
  }
  const bool keyboard_was_diverted = m_keyboard_diverted;
  m_keyboard_diverted = keyboard;
  m_mouse_diverted = mouse;
  if (!keyboard_was_diverted) {
    VUROV_TRACE(kTag, 2, "Universal access started %x", pid());
    if (m_link->hwdev()->connected()) {
      disconnect_now();
      reset_to_oob();
    }
  }
}

// ---- hardware connection events (on the job queue) ------------------------------------------

void Device::end_quarantine_at_reconnect() {
  if (!m_link->engine().quarantined()) return;
  m_link->engine().end_quarantine();
  stop_timer(kQuarantineTimer);
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x reconnected, quarantine over, producing onUnresponsiveTimeout", pid());
  produce_connect(
      [](IIDevice::Connect* subscriber, std::shared_ptr<IDevice> device) { subscriber->onUnresponsiveTimeout(device); },
      "Device::Connect::onUnresponsiveTimeout");
}

void Device::onConnect(std::shared_ptr<IHardwareDevice> hwdev) {
  bool deliver = false;
  {
    std::lock_guard lock(m_link_changes.mutex);
    m_link_changes.connected = true;
    m_link_changes.hwdev = std::move(hwdev);
    deliver = !std::exchange(m_link_changes.delivery_waiting, true);
  }
  if (deliver) queue_link_delivery();
}

void Device::onDisconnect(std::shared_ptr<IHardwareDevice>) {
  bool deliver = false;
  {
    std::lock_guard lock(m_link_changes.mutex);
    m_link_changes.connected = false;
    m_link_changes.disconnected_meanwhile = true;
    m_link_changes.hwdev.reset();
    deliver = !std::exchange(m_link_changes.delivery_waiting, true);
  }
  if (deliver) queue_link_delivery();
}

void Device::queue_link_delivery() {
  try {
    job_queue().run_impl([this] { deliver_link_changes(); }, "Device link changes").ignore();
  } catch (const std::exception&) {
    // the device or its job queue is going away
  }
}

void Device::deliver_link_changes() {
  bool connected = false, disconnected = false;
  std::shared_ptr<IHardwareDevice> hwdev;
  {
    std::lock_guard lock(m_link_changes.mutex);
    m_link_changes.delivery_waiting = false;
    connected = m_link_changes.connected;
    disconnected = std::exchange(m_link_changes.disconnected_meanwhile, false);
    hwdev = std::move(m_link_changes.hwdev);
  }
  // A connection after a disconnection: the disconnection is carried out first.
  if (disconnected) disconnect_now();
  if (connected) connect_now(std::move(hwdev));
}

void Device::connect_now(std::shared_ptr<IHardwareDevice> hwdev) {
  auto self = shared_from_this();
  VUROV_TRACE(kTag, 2, "-connect- pid=%x begin...", pid());
  // A connection the hardware reports (not a wake or the end of a diversion) while the
  // device is quarantined: the link came back.
  if (hwdev) end_quarantine_at_reconnect();
  m_link->engine().on_connected();
  start_reading();
  if (!m_active) {
    if (configured()) {
      VUROV_TRACE(kTag, 2, "inactive session, device configured, connect triggering deactivation");
      start_timer(kDeactivateTimer, kDeactivateDelayMs, false);
    } else {
      VUROV_TRACE(kTag, 2, "inactive session, device not configured, connect ignored");
    }
    VUROV_TRACE(kTag, 2, "...Device::onConnect() pid=0x%x end.", pid());
    return;
  }
  if (m_keyboard_diverted || m_mouse_diverted) {
    reset_to_oob();
    VUROV_TRACE(kTag, 2, "universal control is active, treating device as disconnected");
    return;
  }
  if (m_link->engine().brb_workaround()) {
    VUROV_TRACE(kTag, 2, "Deactivating brb workaround");
    m_link->engine().clear_brb_workaround();
  }
  m_connected = true;
  if (m_connection_state == kReportedConnected) {
    VUROV_TRACE(kTag, 2, "pid=0x%x already reported as connected", pid());
    start_timer(kFwcheckTimer, kFwcheckDelayMs, true);
    return;
  }
  m_connection_state = kReportedConnected;
  ++m_reported_connections;
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x producing onConnect", pid());
  produce_connect([](IIDevice::Connect* subscriber, std::shared_ptr<IDevice> device) { subscriber->onConnect(device); },
                  "Device::Connect::onConnect");
  if (m_reset_policy2) {
    check_settings_of_connection();
    return;
  }
  m_core->check.request();
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x producing onConnect settings=false", pid());
  produce_connect(
      [](IIDevice::Connect* subscriber, std::shared_ptr<IDevice> device) { subscriber->onConnect(device, false); },
      "Device::Connect::onConnect");
}

void Device::check_settings_of_connection() {
  if (m_settings_check_running) {
    VUROV_TRACE(kTag, 2, "pid=0x%x settings check under way: the latest connection's follows it", pid());
    return;
  }
  m_settings_check_running = true;
  const uint64_t connection = m_reported_connections;
  future<void> check;
  try {
    check = settings_retained();
  } catch (...) {
    m_settings_check_running = false;
    throw;
  }
  check.on(job_queue());
  check
      .then(
          [this, connection](future<void> outcome) {
            auto keep = shared_from_this();
            m_settings_check_running = false;
            bool retained = true;
            bool cut_off = false;
            try {
              outcome.get();
            } catch (const VurovExceptionNotConnected&) {
              cut_off = true;
            } catch (...) {
              retained = false;
            }
            if (connection != m_reported_connections) {
              // The device connected again meanwhile: what this check found is of a link gone since.
              if (m_connection_state == kReportedConnected) check_settings_of_connection();
              return;
            }
            if (cut_off) return;
            VUROV_TRACE(kTag, 2, "-api- Device::onConnect rp2 pid=0x%x producing onConnect settings=%s", pid(),
                        retained ? "true" : "false");
            produce_connect([retained](IIDevice::Connect* subscriber,
                                       std::shared_ptr<IDevice> device) { subscriber->onConnect(device, retained); },
                            "Device::Connect::onConnect");
          },
          "use settings_retained result to produce onConnect(bool) events")
      .ignore();
}

void Device::confirm_configuration() {
  VUROV_TRACE(kTag, 2, "Device::confirm_configuration(pid = 0x%x) begin...", pid());
  bool started = false;
  {
    std::lock_guard lock(m_connecting_mutex);
    started = m_connecting_started;
  }
  if (started && m_link->hwdev()->connected()) connect_now(nullptr);
  VUROV_TRACE(kTag, 2, "Device::confirm_configuration(pid = 0x%x) ...end", pid());
}

void Device::disconnect_now() {
  VUROV_TRACE(kTag, 2, "Device::onDisconnect enter, pid = 0x%x", pid());
  stop_timer(kDeactivateTimer);
  stop_timer(kFwcheckTimer);
  m_link->engine().end_quarantine();
  stop_timer(kQuarantineTimer);
  m_connected = false;
  if (m_connection_state == kReportedDisconnected) {
    VUROV_TRACE(kTag, 2, "pid=0x%x already reported as disconnected", pid());
  } else {
    m_connection_state = kReportedDisconnected;
    VUROV_TRACE(kTag, 2, "-api- pid=0x%x producing onDisconnect", pid());
    produce_connect(
        [](IIDevice::Connect* subscriber, std::shared_ptr<IDevice> device) { subscriber->onDisconnect(device); },
        "Device::Connect::onDisconnect");
  }
  VUROV_TRACE(kTag, 2, "Device::onDisconnect exit, pid = 0x%x", pid());
}

void Device::onAccessDenied() {
  produce_connect([](IIDevice::Connect* subscriber, std::shared_ptr<IDevice> device) { subscriber->onAccessDenied(device); },
                  "Device::Connect::onAccessDenied");
}

void Device::onAccessRestored() {
  produce_connect(
      [](IIDevice::Connect* subscriber, std::shared_ptr<IDevice> device) { subscriber->onAccessRestored(device); },
      "Device::Connect::onAccessRestored");
}

// On the hardware device's thread: touches only the engine's flags, waits and command.
void Device::onFastDisconnect() {
  VUROV_TRACE(kTag, 2, "Device::onFastDisconnect enter, pid = 0x%x", pid());
  m_link->engine().onFastDisconnect();
  VUROV_TRACE(kTag, 2, "Device::onFastDisconnect exit, pid = 0x%x", pid());
}

void Device::abandon() {
  VUROV_TRACE(kTag, 2, "Device::abandon enter");
  m_link->engine().abandon();
  VUROV_TRACE(kTag, 2, "Device::abandon exit");
}

// ---- the library's active state (on the job queue) -----------------------------------------

void Device::onActiveChanged(bool active) {
  VUROV_TRACE(kTag, 2, "Device::onActiveChanged(active = %d)", active ? 1 : 0);
  if (active == m_active) return;
  m_active = active;
  m_link->engine().set_active(active);
  VUROV_TRACE(kTag, 2, "Changed active state to %d", active ? 1 : 0);
  bool started = false;
  {
    std::lock_guard lock(m_connecting_mutex);
    started = m_connecting_started;
  }
  if (!started || !m_link->hwdev()->connected()) return;
  if (active) {
    VUROV_TRACE(kTag, 2, "Going active while device %x is connected", pid());
    stop_timer(kDeactivateTimer);
    connect_now(nullptr);
  } else {
    VUROV_TRACE(kTag, 2, "Going inactive while device %x is connected", pid());
    disconnect_now();
    if (configured()) start_timer(kDeactivateTimer, kDeactivateDelayMs, false);
  }
}

// ---- timers (on the job queue) --------------------------------------------------------------

void Device::onTimerEvent(int timer_id) {
  switch (timer_id) {
    case kDeactivateTimer:
      perform_deactivate();
      return;
    case kCacheWriteTimer:
      perform_cache_write();
      return;
    case kFwcheckTimer: {
      if (m_connection_state != kReportedConnected) {
        VUROV_TRACE(kTag, 2, "fwCheckTimer ignored, device not connected");
        return;
      }
      const auto since = m_link->engine().now() - m_link->engine().last_report_time();
      VUROV_TRACE(kTag, 2, "its been %ld milliseconds since last report",
                  static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()));
      if (since < std::chrono::seconds(1)) {
        VUROV_TRACE(kTag, 2, "time since last report less than a second, so delaying fwCheck processing");
        start_timer(kFwcheckTimer, kFwcheckDelayMs, true);
        return;
      }
      if (m_reset_policy2 && configured()) {
        VUROV_TRACE(kTag, 2, "fwCheckTimer using onWirelessStatusEvent to check if settings were lost");
        onWirelessStatusEvent(false, true, false);
      } else {
        VUROV_TRACE(kTag, 2, "fwCheckTimer writing empty report with m_need_fwcheck to check for FW change");
        m_core->check.request();
        send({}, Cached::No, {}, {}, 0, RequestOptions::None).ignore();
      }
      VUROV_TRACE(kTag, 2, "fwCheckTimer done");
      return;
    }
    case kQuarantineTimer:
      if (m_link->engine().quarantined()) {
        m_link->engine().end_quarantine();
        VUROV_TRACE(kTag, 2, "-api- pid=0x%x producing onUnresponsiveTimeout", pid());
        produce_connect(
            [](IIDevice::Connect* subscriber, std::shared_ptr<IDevice> device) {
              subscriber->onUnresponsiveTimeout(device);
            },
            "Device::Connect::onUnresponsiveTimeout");
      }
      return;
    default:
      return;
  }
}

void Device::perform_deactivate() {
  VUROV_TRACE(kTag, 2, "Starting deactivation of device %x", pid());
  if (m_reset_policy2) {
    if (!m_active) {
      reset_to_oob();
    } else {
      VUROV_TRACE(kTag, 2, "Deactivation for device %x skipped due to m_active", pid());
    }
  }
  VUROV_TRACE(kTag, 2, "Deactivation exit");
}

// ---- subscribers of the device's own events ----------------------------------------------------

void Device::on_subscribe(IIDevice::Connect* subscriber) {
  VUROV_TRACE(kTag, 2, "-api- %p pid=0x%x Connect target=%p", static_cast<void*>(this), pid(),
              static_cast<void*>(subscriber));
  try {
    job_queue().run_impl([this] { start_connecting(); }, "Dev on_subscribe start_connecting").ignore();
  } catch (const std::bad_weak_ptr&) {
    // not owned (yet or any more): nothing to follow
  }
}

void Device::on_subscribe(IIDevice::WriteReport* subscriber) {
  VUROV_TRACE(kTag, 2, "-api- %p pid=0x%x WriteReport, target=%p", static_cast<void*>(this), pid(),
              static_cast<void*>(subscriber));
  m_link->follow_writes();
}

void Device::on_subscribe(IIDevice::CommandMonitor* subscriber) {
  VUROV_TRACE(kTag, 2, "-api- %p pid=0x%x CommandMonitor, target=%p", static_cast<void*>(this), pid(),
              static_cast<void*>(subscriber));
  m_command_monitor_subscribed = true;
}

// ---- the engine's and the hardware device's happenings ---------------------------------------

void Device::link_unresponsive() {
  VUROV_TRACE(kTag, 2, "-api- pid=0x%x producing onUnresponsive", pid());
  produce_connect([](IIDevice::Connect* subscriber, std::shared_ptr<IDevice> device) { subscriber->onUnresponsive(device); },
                  "Device::Connect::onUnresponsive");
}

void Device::link_start_quarantine_timer(uint32_t milliseconds) {
  start_timer(kQuarantineTimer, static_cast<int32_t>(milliseconds), false);
}

void Device::link_command_sent(const std::vector<Byte>& bytes) {
  if (!m_command_monitor_subscribed) return;
  Producer<IIDevice::CommandMonitor>::produce(
      [bytes](IIDevice::CommandMonitor* subscriber) { subscriber->onCommandSent(bytes); },
      "Device::CommandMonitor::onCommandSent");
}

void Device::link_command_failed(ErrorCode code, uint32_t detail) {
  if (!m_command_monitor_subscribed) return;
  Producer<IIDevice::CommandMonitor>::produce(
      [code, detail](IIDevice::CommandMonitor* subscriber) { subscriber->onCommandFailed(code, detail); },
      "Device::CommandMonitor::onCommandFailed");
}

void Device::link_report(const std::vector<Byte>& report, uint32_t value, uint32_t length, IIDevice::ReportType type) {
  if (!m_active) return;
  Producer<IIDevice::Report>::produce(
      [report, value, length, type](IIDevice::Report* subscriber) { subscriber->onReport(report, value, length, type); },
      "Device::Report::onReport");
}

void Device::link_traffic_read(const std::vector<Byte>& bytes, ErrorCode code, uint32_t detail) {
  if (!m_active) return;
  Producer<IIDevice::WriteReport>::produce(
      [bytes, code, detail](IIDevice::WriteReport* subscriber) { subscriber->onReadReport(bytes, code, detail); },
      "Device::WriteReport::onReadReport");
}

void Device::link_write(const std::vector<Byte>& bytes, ErrorCode code, uint32_t detail) {
  Producer<IIDevice::WriteReport>::produce(
      [bytes, code, detail](IIDevice::WriteReport* subscriber) { subscriber->onWriteReport(bytes, code, detail); },
      "Device::Report::onWriteReport");
}

}  // namespace vurov
