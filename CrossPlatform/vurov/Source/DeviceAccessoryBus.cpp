// The device object as a hub: the accessory bus of the sub-devices it reaches over its own
// link, made once and announced to the attribute-change subscribers (the device manager
// adds it as a bus), the receiver interface that follows from it, and what the hub lends
// its sub-devices: the write outside the request queue and its link's handle.

#include "CrossPlatform/vurov/Source/AccessoryBus.h"
#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Device";

}  // namespace

std::shared_ptr<IAccessoryBus> Device::enable_accessory_bus() {
  {
    // Held across the creation, so that two callers make one bus and one announcement.
    std::lock_guard lock(m_accessory_bus_mutex);
    if (m_accessory_bus) return m_accessory_bus;
    VUROV_TRACE(kTag, 2, "creating accessory bus");
    if (auto manager = m_manager.lock()) {
      std::shared_ptr<IDevice> self = shared_from_this();
      m_accessory_bus = AccessoryBus::Create(std::move(manager), std::move(self));
    } else {
      errcode = ErrorCode::ShuttingDown;
      errcode_str = nullptr;
      errcode_sys = 0;
    }
  }
  // The delivery keeps the device alive until every subscriber's call has run.
  std::shared_ptr<IDevice> self = shared_from_this();
  Producer<IIDevice::AttributeChange>::produce(
      [self](IIDevice::AttributeChange* subscriber) { subscriber->onBecomeAccessoryBus(self); },
      "Device::AttributeChange::onBecomeAccessoryBus");
  std::lock_guard lock(m_accessory_bus_mutex);
  return m_accessory_bus;
}

std::shared_ptr<IAccessoryBus> Device::is_accessory_bus() {
  std::lock_guard lock(m_accessory_bus_mutex);
  return m_accessory_bus;
}

std::shared_ptr<IReceiver> Device::as_receiver() {
  {
    std::lock_guard lock(m_accessory_bus_mutex);
    if (m_accessory_bus) return m_accessory_bus;
  }
  std::shared_ptr<Device> self = shared_from_this();
  return std::dynamic_pointer_cast<IReceiver>(self);
}

future<void> Device::unsequenced_write(std::vector<Byte> report, bool blocking) {
  link_command_sent(report);
  return m_link->write_report(report, blocking);
}

PlatformHandle Device::link_handle() { return m_link->hwdev()->handle(); }

}  // namespace vurov
