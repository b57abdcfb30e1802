#include "CrossPlatform/vurov/Source/AccessoryDevice.h"

#include "CrossPlatform/vurov/Source/AccessoryBus.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VextorReport.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kTag = "AccessoryDevice";

future<void> failed_write(ErrorCode code, const char* text = nullptr) {
  errcode = code;
  errcode_str = text;
  errcode_sys = 0;
  return make_exceptional_future<void>(VurovException::capture());
}

}  // namespace

AccessoryDevice::AccessoryDevice(std::shared_ptr<AccessoryBus> bus, std::shared_ptr<IDevice> hub, int32_t index,
                                 bool connected, int32_t pid, std::string name, uint32_t max_packet_size)
    : m_path(hub->path() + ":" + std::to_string(index)),
      m_bus(bus),
      m_index(index),
      m_pid(pid),
      m_name(std::move(name)),
      m_maxPacketSize(max_packet_size) {
  share_internal_job_queue(bus->internal_job_queue());
  m_connected = connected;
  m_disconnectedSinceLastWrite = false;
  VUROV_TRACE(kTag, runtime_log::kInfo, "pid = %04x", static_cast<unsigned>(pid));
}

AccessoryDevice::~AccessoryDevice() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "pid = %04x", static_cast<unsigned>(m_pid));
}

future<void> AccessoryDevice::write(std::vector<Byte> report, bool blocking) {
  // A report too short to carry a device index would reach the hub as its own: refused.
  if (report.size() <= vextor::kDeviceIndex) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "report of %zu bytes has no device index", report.size());
    return failed_write(ErrorCode::Failure, "report has no device index");
  }
  report[vextor::kDeviceIndex] = static_cast<Byte>(m_index);
  auto bus = lockBus();
  if (!bus) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "device removed");
    return failed_write(ErrorCode::DeviceRemoved);
  }
  if (!m_connected.load()) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "device not connected");
    return failed_write(ErrorCode::NotConnected);
  }
  m_disconnectedSinceLastWrite = false;
  auto hub = bus->device();
  if (!hub) return make_exceptional_future<void>(VurovExceptionDeviceRemoved());
  return hub->unsequenced_write(std::move(report), blocking);
}

std::shared_ptr<IHardwareBus> AccessoryDevice::bus() { return lockBus(); }

PlatformHandle AccessoryDevice::handle() {
  auto bus = lockBus();
  if (!bus) return nullptr;
  auto hub = bus->device();
  // The hub's link handle, taken at once: the hub's own handle() waits for its job queue,
  // on which the request engine over this device asks for it.
  return hub ? hub->link_handle() : nullptr;
}

bool AccessoryDevice::verify_connection_following_timeout() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "AccessoryDevice::verify_connection_following_timeout() enter");
  if (m_disconnectedSinceLastWrite.load()) {
    VUROV_TRACE(kTag, runtime_log::kInfo,
                "AccessoryDevice::verify_connection_following_timeout() exit, returning false (disconnected since last "
                "write)");
    return false;
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "AccessoryDevice::verify_connection_following_timeout() exit, returning true");
  return true;
}

void AccessoryDevice::processRead(std::vector<Byte> report, uint32_t value, uint32_t length) {
  if (report.size() >= 2) report[vextor::kDeviceIndex] = vextor::kDeviceIndexOwnLink;
  Producer<IIHardwareDevice::Read>::produce(
      [report = std::move(report), value, length](IIHardwareDevice::Read* s) { s->onRead(report, value, length); },
      "AccessoryDevice::Read::onRead");
}

void AccessoryDevice::processWrite(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  Producer<IIHardwareDevice::Write>::produce(
      [report = std::move(report), result, value](IIHardwareDevice::Write* s) { s->onWrite(report, result, value); },
      "AccessoryDevice::Write::onWrite");
}

void AccessoryDevice::processTrafficRead(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  Producer<IIHardwareDevice::Write>::produce(
      [report = std::move(report), result, value](IIHardwareDevice::Write* s) {
        s->onTrafficRead(report, result, value);
      },
      "AccessoryDevice::Write::onTrafficRead");
}

void AccessoryDevice::processConnect() {
  m_connected = true;
  auto self = weak_from_this().lock();
  if (!self) {
    VUROV_TRACE(kTag, runtime_log::kDebug, "   -- not producing IHardwareDevice::Connect::onConnect(), no from_this");
    return;
  }
  VUROV_TRACE(kTag, runtime_log::kInfo, "-connect- pid %04x producing IHardwareDevice::onConnect()",
              static_cast<unsigned>(m_pid));
  std::shared_ptr<IHardwareDevice> device = self;
  Producer<IIHardwareDevice::Connect>::produce([device](IIHardwareDevice::Connect* s) { s->onConnect(device); },
                                               "AccessoryDevice::Connect::onConnect");
}

void AccessoryDevice::processDisconnect() {
  m_connected = false;
  m_disconnectedSinceLastWrite = true;
  VUROV_TRACE(kTag, runtime_log::kDebug, "   -- producing IHardwareDevice::FastDisconnect::onFastDisconnect()");
  Producer<IIHardwareDevice::FastDisconnect>::produce([](IIHardwareDevice::FastDisconnect* s) { s->onFastDisconnect(); },
                                                      "AccessoryDevice::FastDisconnect::onFastDisconnect");
  auto self = weak_from_this().lock();
  if (!self) {
    VUROV_TRACE(kTag, runtime_log::kDebug, "   -- not producing IHardwareDevice::Connect::onDisconnect(), no from_this");
    return;
  }
  VUROV_TRACE(kTag, runtime_log::kDebug, "   -- producing IHardwareDevice::Connect::onDisconnect()");
  std::shared_ptr<IHardwareDevice> device = self;
  Producer<IIHardwareDevice::Connect>::produce([device](IIHardwareDevice::Connect* s) { s->onDisconnect(device); },
                                               "AccessoryDevice::Connect::onDisconnect");
}

bool AccessoryDevice::is_same(int32_t pid, const std::string& name, uint32_t max_packet_size) const {
  return pid == m_pid && name == m_name && max_packet_size == m_maxPacketSize;
}

void AccessoryDevice::on_subscribe(IIHardwareDevice::Write*) {
  if (auto bus = lockBus()) bus->want_writes();
}

}  // namespace vurov
