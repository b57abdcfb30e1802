#include "CrossPlatform/vurov/Source/Device.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {

std::shared_ptr<Device> Device::CreateDevice(std::shared_ptr<IDeviceManager> manager,
                                             std::shared_ptr<IHardwareDevice> hwdev, uint32_t swid) {
  auto queue = manager->internal_job_queue();
  std::shared_ptr<Device> device(new Device(DeviceHardwareLink::create(std::move(manager), std::move(hwdev), swid)));
  device->share_internal_job_queue(queue);
  device->init_discovery();
  VUROV_TRACE("Device", 2, "Device::Device() %p", static_cast<void*>(device.get()));
  return device;
}

Device::~Device() { VUROV_TRACE("Device", 2, "Device::~Device() %p", static_cast<void*>(this)); }

void Device::uninitDevice() {
  m_removed = true;
  m_link->uninit();
}

future<std::vector<Byte>> Device::send(const std::vector<Byte>& command, Cached cached,
                                       const std::vector<uint32_t>& echo_positions, MergeFunction merge, int priority,
                                       RequestOptions options) {
  return m_link->engine().send(command, cached, echo_positions, std::move(merge), priority, options);
}

future<void> Device::sendCommandNoReply(const std::vector<Byte>& command) {
  return m_link->engine().sendCommandNoReply(command);
}

bool Device::sendSynchronousCommand(const std::vector<Byte>& command, std::vector<Byte>& response, Cached cached,
                                    const std::vector<uint32_t>& echo_positions) {
  return m_link->engine().sendSynchronousCommand(command, response, cached, echo_positions);
}

}  // namespace vurov
