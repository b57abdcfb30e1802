#include "CorvBrivelDriver/host/DriverHost.h"

#include "CorvBrivelDriver/host/DriverChoice.h"

namespace driverhost {

DriverHost::DriverHost(runloop::RunLoop& loop, HidNodeSource& nodes, DevicePlatform& platform, SeatOwner& seat,
                       corvdrv::DriverLog& driverLog, Options options)
    : nodes_(nodes),
      seat_(seat),
      options_(std::move(options)),
      peers_(seat_, options_.configuredUids),
      context_{loop, platform, peers_, options_.socketFolder, driverLog} {}

DriverHost::~DriverHost() { stop(); }

bool DriverHost::start() {
  seat_.setChangeHandler([this] {
    for (auto& [hidId, device] : devices_) device->seatChanged();
  });
  std::vector<HidNode> present;
  const bool watching = nodes_.start({[this](const HidNode& node) { arrived(node); },
                                      [this](const std::string& hidId) { removed(hidId); }},
                                     &present);
  for (const auto& node : present) arrived(node);
  return watching;
}

void DriverHost::stop() {
  nodes_.stop();
  seat_.setChangeHandler(nullptr);
  devices_.clear();
}

HostedDevice* DriverHost::device(const std::string& hidId) const {
  const auto found = devices_.find(hidId);
  return found == devices_.end() ? nullptr : dynamic_cast<HostedDevice*>(found->second.get());
}

UsbHostedDevice* DriverHost::usbDevice(const std::string& hidId) const {
  const auto found = devices_.find(hidId);
  return found == devices_.end() ? nullptr : dynamic_cast<UsbHostedDevice*>(found->second.get());
}

void DriverHost::arrived(const HidNode& node) {
  if (devices_.contains(node.hidId)) return;
  if (const auto usb = chooseUsbDriver(node, options_.vendorId, options_.usbDrivers)) {
    std::string error;
    const std::string name(usbDriverName(usb->driver));
    auto device = UsbHostedDevice::start(context_, node, *usb, &error);
    if (!device) {
      context_.driverLog.write(name + " cannot drive " + node.hidId + ": " + error);
      return;
    }
    context_.driverLog.write(name + " drives " + node.hidId + " (" + node.identity.name + ")");
    devices_.emplace(node.hidId, std::move(device));
    return;
  }
  const auto row = chooseDriver(node, options_.vendorId);
  if (!row) return;
  std::string error;
  auto device = HostedDevice::start(context_, node, *row, &error);
  if (!device) {
    context_.driverLog.write(std::string(row->name) + " cannot drive " + node.hidId + ": " + error);
    return;
  }
  context_.driverLog.write(std::string(row->name) + " drives " + node.hidId + " (" + node.identity.name + ") at " +
                           device->socket().path());
  devices_.emplace(node.hidId, std::move(device));
}

void DriverHost::removed(const std::string& hidId) {
  if (devices_.erase(hidId)) context_.driverLog.write(hidId + " is gone");
}

}  // namespace driverhost
