#pragma once
// The hardware device of one sub-device of a hub: one object per present index of an
// accessory bus. It has no link of its own: its writes leave through the hub's link with
// byte 1 set to its index, and the accessory bus hands it the hub's reports under that
// index, which it publishes with byte 1 set to 0xFF, so the layers above see a device of
// bus type Accessory on a link of its own. Its path is the hub's path, ":" and the index.
//
// Its identity (product id, name, maximum packet size) is given by the bus at creation and
// never asked of anybody. The bus is held weakly: without it, writes fail with
// DeviceRemoved and the handle is null.
//
// Threads: as for every device on a shared link; its link-state changes come from the
// caller of the bus's set_index_state.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/SharedLinkDevice.h"

namespace vurov {

class AccessoryBus;

class AccessoryDevice : public SharedLinkDevice {
 public:
  // The hub only gives the path; it is not kept.
  AccessoryDevice(std::shared_ptr<AccessoryBus> bus, std::shared_ptr<IDevice> hub, int32_t index, bool connected,
                  int32_t pid, std::string name, uint32_t max_packet_size);
  ~AccessoryDevice() override;

  // ---- IIHardwareDevice ----
  future<void> write(std::vector<Byte> report, bool blocking) override;
  std::shared_ptr<IHardwareBus> bus() override;
  std::string name() override { return m_name; }
  future<std::string> name_async() override { return make_ready_future(std::string(m_name)); }
  BusType bus_type() override { return BusType::Accessory; }
  int bus_port() override { return m_index; }
  PlatformHandle handle() override;

  // ---- from the accessory bus ----
  // True when the product id, the name (byte for byte) and the maximum packet size are this device's.
  bool is_same(int32_t pid, const std::string& name, uint32_t max_packet_size) const;

  int32_t index() const { return m_index; }
  uint32_t max_packet_size() const { return m_maxPacketSize; }

 protected:
  void follow_link_writes() override;

 private:
  std::shared_ptr<AccessoryBus> lockBus() const { return m_bus.lock(); }

  const std::weak_ptr<AccessoryBus> m_bus;
  const int32_t m_index;
  const std::string m_name;
  const uint32_t m_maxPacketSize;
};

}  // namespace vurov
