/*
 * Carries the request engine's writes to one hardware device and feeds what that device reports
 * back into the engine. The link owns the engine, and the engine calls back into the link, so
 * create builds the two as a pair. A write goes through a fixed row of refusals, opens the device,
 * starts following it when an answer is expected, and only then reaches the hardware. Incoming
 * reports go to the engine first and to the owner, if there is one, afterwards. uninit is final
 * for writes, because nothing sets m_removed back to false.
 */
#include "CrossPlatform/vurov/Source/DeviceHardwareLink.h"

#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Device";

}  // namespace

std::shared_ptr<DeviceHardwareLink> DeviceHardwareLink::create(std::shared_ptr<IDeviceManager> manager,
                                                               std::shared_ptr<IHardwareDevice> hwdev, uint32_t swid) {
  // Fetched in a statement of its own: the call below moves manager away, and the order in which
  // its arguments are evaluated is not fixed.
  auto jobs = manager->internal_job_queue();
  return create(std::move(manager), std::move(jobs), std::move(hwdev), swid);
}

std::shared_ptr<DeviceHardwareLink> DeviceHardwareLink::create(std::shared_ptr<IDeviceManager> manager, executor jobs,
                                                               std::shared_ptr<IHardwareDevice> hwdev, uint32_t swid) {
  // The constructor is private, so std::make_shared cannot reach it.
  std::shared_ptr<DeviceHardwareLink> link(new DeviceHardwareLink(manager, std::move(hwdev)));
  const uint32_t retry_delay_percent = manager->retry_delay_percent();
  // The engine takes the link as its host by reference, so it can only be made once the link
  // exists. hwdev has been moved from by now, which is why the protocol is read through m_hwdev.
  link->m_engine = std::make_unique<DeviceRequestEngine>(*link, std::move(jobs), swid, retry_delay_percent);
  link->m_engine->set_feature_protocol(link->m_hwdev->feature_protocol());
  link->m_engine->set_lifetime_owner(link);
  return link;
}

// Needs a non-null hwdev. The pid, bus type and path are read once, and later calls to pid(),
// bus_type() and path() answer from these copies. This relies on m_hwdev being declared before the
// three members that read from it.
DeviceHardwareLink::DeviceHardwareLink(std::shared_ptr<IDeviceManager> manager, std::shared_ptr<IHardwareDevice> hwdev)
    : m_manager(manager),
      m_hwdev(std::move(hwdev)),
      m_pid(static_cast<uint32_t>(m_hwdev->pid())),
      m_bus_type(m_hwdev->bus_type()),
      m_path(m_hwdev->path()) {}

// Members declared after m_engine, such as the feature map and the firmware hooks, would by
// default be destroyed before it; the explicit reset keeps them alive while the engine goes down.
DeviceHardwareLink::~DeviceHardwareLink() {
  // The engine first: its teardown completes every request before the subscriptions go.
  m_engine.reset();
}

// Works only while a shared pointer owns the link, so neither the constructor nor the destructor
// may subscribe through it.
safe_executor DeviceHardwareLink::immediate_weak() {
  return immediate().weakref(std::weak_ptr<DeviceHardwareLink>(shared_from_this()));
}

void DeviceHardwareLink::start_connecting() {
  // With an owner the started flag stays untouched, so repeated calls all reach the owner, which
  // has to cope with them.
  if (auto device = owner()) {
    device->link_start_connecting();
    return;
  }
  {
    // The flag is tested and set under one lock, so of two simultaneous writes only one
    // subscribes. The lock is released before subscribing, so a callback made during subscribe can
    // take this mutex again.
    std::lock_guard lock(m_subscription_mutex);
    if (m_connecting_started) return;
    m_connecting_started = true;
  }
  Subscriber<IIHardwareDevice::Connect>::subscribe(m_hwdev, immediate_weak());
  Subscriber<IIHardwareDevice::FastDisconnect>::subscribe(m_hwdev, immediate_weak());
}

// Unlike start_connecting, this subscribes the link itself even when there is an owner, because
// onRead has to pass each report to the engine.
void DeviceHardwareLink::start_reading() {
  {
    std::lock_guard lock(m_subscription_mutex);
    if (m_reading_started) return;
    m_reading_started = true;
  }
  Subscriber<IIHardwareDevice::Read>::subscribe(m_hwdev, immediate_weak());
}

void DeviceHardwareLink::follow_fast_disconnect() {
  Subscriber<IIHardwareDevice::FastDisconnect>::subscribe(m_hwdev, immediate_weak());
}

void DeviceHardwareLink::follow_writes() { Subscriber<IIHardwareDevice::Write>::subscribe(m_hwdev, immediate_weak()); }

void DeviceHardwareLink::uninit() {
  VUROV_TRACE(kTag, 2, "enter %p", static_cast<void*>(this));
  // Set before the teardown steps, so a write that starts from here on is refused with
  // DeviceRemoved and does not open the device again.
  m_removed = true;
  m_engine->onRemoved();
  Subscriber<IIHardwareDevice::Connect>::unsubscribe(m_hwdev);
  Subscriber<IIHardwareDevice::FastDisconnect>::unsubscribe(m_hwdev);
  Subscriber<IIHardwareDevice::Read>::unsubscribe(m_hwdev);
  {
    std::lock_guard lock(m_subscription_mutex);
    m_connecting_started = false;
    m_reading_started = false;
  }
  m_hwdev->close();
  VUROV_TRACE(kTag, 2, "exit");
}

void DeviceHardwareLink::set_feature_at_index(Byte index, std::shared_ptr<Feature> feature) {
  std::lock_guard lock(m_features_mutex);
  m_features_by_index[index] = std::move(feature);
}

void DeviceHardwareLink::forget_features() {
  std::lock_guard lock(m_features_mutex);
  m_features_by_index.clear();
}

// Returns a shared pointer of its own, so a feature in use outlives a forget_features call made
// meanwhile.
std::shared_ptr<Feature> DeviceHardwareLink::feature_at(Byte index) {
  std::lock_guard lock(m_features_mutex);
  auto found = m_features_by_index.find(index);
  return found == m_features_by_index.end() ? nullptr : found->second;
}

// Answers false when the manager is gone, and also when the manager leaves the value unset.
bool DeviceHardwareLink::config_get(ConfigItem item) {
  auto manager = m_manager.lock();
  bool value = false;
  if (manager) manager->config_get(item, &value);
  return value;
}

void DeviceHardwareLink::sentry_event(int severity, int category, const std::string& text, bool log_file) {
  if (auto manager = m_manager.lock()) {
    manager->sentry_event(static_cast<IIDeviceManager::SentryEvent::Severity>(severity),
                          static_cast<IIDeviceManager::SentryEvent::Category>(category), text, log_file);
  }
}

std::string DeviceHardwareLink::fwinfo() {
  auto device = owner();
  return device ? device->link_fwinfo() : std::string();
}

void DeviceHardwareLink::start_quarantine_timer(uint32_t milliseconds) {
  if (auto device = owner()) {
    device->link_start_quarantine_timer(milliseconds);
    return;
  }
  // Without a device object there is no quarantine timer: it lasts until the device reconnects.
  VUROV_TRACE(kTag, 2, "quarantine for %u ms, until the device reconnects", milliseconds);
}

void DeviceHardwareLink::close_handles() { m_hwdev->close(); }

void DeviceHardwareLink::command_sent(const std::vector<Byte>& bytes) {
  if (auto device = owner()) device->link_command_sent(bytes);
}

void DeviceHardwareLink::command_failed(ErrorCode code, uint32_t detail) {
  if (auto device = owner()) device->link_command_failed(code, detail);
}

void DeviceHardwareLink::unresponsive() {
  if (auto device = owner()) device->link_unresponsive();
}

// Reports a refusal three ways: in the thread's last error, to the owner, and as a failed future
// instead of a throw. The owner gets only the low 32 bits of sys, so 0x100000005 arrives as 5,
// while the exception carries the full value.
future<void> DeviceHardwareLink::failed_write(ErrorCode code, uint64_t sys) {
  errcode = code;
  errcode_sys = sys;
  command_failed(code, static_cast<uint32_t>(sys));
  return make_exceptional_future<void>(VurovExceptionFactory::create(ErrorStatus(code, errcode_str, sys)));
}

future<void> DeviceHardwareLink::write_report(const std::vector<Byte>& bytes, bool need_read) {
  return unsequenced_write_internal(bytes, need_read);
}

future<void> DeviceHardwareLink::unsequenced_write_internal(const std::vector<Byte>& bytes, bool need_read) {
  VUROV_TRACE(kTag, 2, "%p enter, need_read=%d", static_cast<void*>(this), need_read ? 1 : 0);
  // Cleared so that a refusal below does not carry the text of an earlier error.
  errcode_str = nullptr;
  // The order of the checks decides the code: a link both abandoned and removed reports Abandoned.
  if (m_engine->abandoned()) {
    VUROV_TRACE(kTag, 1, "Device::unsequenced_write() - abandoned!");
    return failed_write(ErrorCode::Abandoned, 0);
  }
  if (m_removed) {
    VUROV_TRACE(kTag, 2, "Device::unsequenced_write() - removed!");
    return failed_write(ErrorCode::DeviceRemoved, 0);
  }
  if (m_engine->fast_disconnected()) {
    VUROV_TRACE(kTag, 2, "Device::unsequenced_write() - m_fast_disconnected!");
    return failed_write(ErrorCode::NotConnected, 0);
  }
  // The hardware is asked only when the engine says a verification is due.
  if (m_engine->take_need_verify_connect() && !m_hwdev->verify_connection_following_timeout()) {
    VUROV_TRACE(kTag, 1, "Device::unsequenced_write() - verify_connection_following_timeout indicates not connected");
    // The failure is recorded before the disconnect is announced, so an owner hears of the failed
    // command first.
    auto failed = failed_write(ErrorCode::NotConnected, 0);
    onFastDisconnect();
    return failed;
  }
  // Lets the code below tell whether open() left a reason: if errcode is still Success after a
  // failed open, CannotOpenHandleToDevice is used instead.
  clear_last_error();
  if (!m_hwdev->open()) {
    VUROV_TRACE(kTag, 1, "Device::unsequenced_write() - hardware device not open!");
    return failed_write(errcode == ErrorCode::Success ? ErrorCode::CannotOpenHandleToDevice : errcode, errcode_sys);
  }
  // Both subscriptions come before the write, so a quick response already finds a reader.
  if (need_read) {
    start_connecting();
    start_reading();
  }
  VUROV_TRACE(kTag, 2, "%p sending write", static_cast<void*>(this));
  return m_hwdev->write(bytes, need_read);
}

void DeviceHardwareLink::onRead(std::vector<Byte> report, uint32_t value, uint32_t length) {
  // Classified first because the owner is handed the resulting type along with the report.
  const auto type = m_engine->onReadHandler(report);
  if (auto device = owner()) device->link_report(report, value, length, type);
}

void DeviceHardwareLink::onFastDisconnect() {
  // With an owner the engine is not told here; passing the disconnect on is left to the owner.
  if (auto device = owner()) {
    device->link_fast_disconnect();
    return;
  }
  m_engine->onFastDisconnect();
}

void DeviceHardwareLink::onWrite(std::vector<Byte> bytes, ErrorCode code, uint32_t detail) {
  if (auto device = owner()) device->link_write(bytes, code, detail);
}

void DeviceHardwareLink::onTrafficRead(std::vector<Byte> bytes, ErrorCode code, uint32_t detail) {
  if (auto device = owner()) device->link_traffic_read(bytes, code, detail);
}

void DeviceHardwareLink::onConnect(std::shared_ptr<IHardwareDevice>) { m_engine->on_connected(); }

// Goes straight to the engine, with or without an owner, unlike onFastDisconnect.
void DeviceHardwareLink::onDisconnect(std::shared_ptr<IHardwareDevice>) { m_engine->onFastDisconnect(); }

}  // namespace vurov
