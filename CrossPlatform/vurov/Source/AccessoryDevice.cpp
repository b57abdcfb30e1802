#include "CrossPlatform/vurov/Source/AccessoryDevice.h"

#include "CrossPlatform/vurov/Source/AccessoryBus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VextorReport.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kTag = "AccessoryDevice";

}  // namespace

AccessoryDevice::AccessoryDevice(std::shared_ptr<AccessoryBus> bus, std::shared_ptr<IDevice> hub, int32_t index,
                                 bool connected, int32_t pid, std::string name, uint32_t max_packet_size)
    : SharedLinkDevice(hub->path() + ":" + std::to_string(index), pid, connected, kTag),
      m_bus(bus),
      m_index(index),
      m_name(std::move(name)),
      m_maxPacketSize(max_packet_size) {
  share_internal_job_queue(bus->internal_job_queue());
  VUROV_TRACE(kTag, runtime_log::kInfo, "pid = %04x", static_cast<unsigned>(pid));
}

AccessoryDevice::~AccessoryDevice() {
  VUROV_TRACE(kTag, runtime_log::kInfo, "pid = %04x", static_cast<unsigned>(product_id()));
}

future<void> AccessoryDevice::write(std::vector<Byte> report, bool blocking) {
  // A report too short to carry a device index would reach the hub as its own: refused.
  if (report.size() <= vextor::kDeviceIndex) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "report of %zu bytes has no device index", report.size());
    return failed_write(ErrorCode::Failure, "report has no device index");
  }
  report[vextor::kDeviceIndex] = static_cast<Byte>(m_index);
  auto bus = lockBus();
  if (auto refused = refused_write(bus != nullptr)) return std::move(*refused);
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

bool AccessoryDevice::is_same(int32_t pid, const std::string& name, uint32_t max_packet_size) const {
  return pid == product_id() && name == m_name && max_packet_size == m_maxPacketSize;
}

void AccessoryDevice::follow_link_writes() {
  if (auto bus = lockBus()) bus->want_writes();
}

}  // namespace vurov
