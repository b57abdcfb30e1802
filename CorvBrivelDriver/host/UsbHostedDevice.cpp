/*
 * Assembles a driven USB device from its node, its virtual devices and one driver, either
 * receiver_ or mouse_. Reports read from the node go to that driver, and what is written to the
 * clone comes back through fromClone. start() builds the ports before the driver that uses them
 * and begins reading last; the destructor also cleans up after a start() that gave up halfway.
 */
#include "CorvBrivelDriver/host/UsbHostedDevice.h"

#include "CorvBrivelDriver/layouts/VirtualDescriptors.h"
#include "CorvBrivelDriver/ports/DriverQueue.h"
#include "CorvBrivelDriver/usb/CorvUSBHIDDriver_LegacyMice.h"

namespace driverhost {

// The receiver mice's virtual mice, one uhid device each.
class UsbHostedDevice::VirtualMice final : public corvdrv::VirtualHidDeviceFactory {
 public:
  // Both are held by reference: the receiver node is the owner's own hidNode_, and the context
  // must outlive the hosted device.
  VirtualMice(const HostContext& context, const HidNode& receiver) : context_(context), receiver_(receiver) {}
  std::unique_ptr<corvdrv::VirtualHidDevice> createVirtualHidDevice(uint8_t deviceIndex,
                                                                    std::span<const uint8_t> descriptor) override {
    std::string error;
    auto device =
        UhidVirtualDevice::create(context_.loop, context_.platform, receiver_, "mouse " + std::to_string(deviceIndex),
                                  descriptor, nullptr, context_.driverLog, &error);
    if (!device)
      context_.driverLog.write("no virtual mouse for device " + std::to_string(deviceIndex) + " of " + receiver_.hidId +
                               ": " + error);
    return device;
  }

 private:
  const HostContext& context_;
  const HidNode& receiver_;
};

std::unique_ptr<UsbHostedDevice> UsbHostedDevice::start(const HostContext& context, const HidNode& node,
                                                        const UsbDriverRow& row, std::string* error) {
  // Created first so that the callbacks below can capture it; it is on the heap, so its address
  // holds when the pointer is returned.
  std::unique_ptr<UsbHostedDevice> device(new UsbHostedDevice(node));
  UsbHostedDevice& d = *device;
  DevicePlatform& platform = context.platform;
  d.node_ = DrivenNode::open(
      context.loop, platform, node, [&d](std::span<const uint8_t> report) { d.fromClone(report); }, context.driverLog,
      error);
  if (!d.node_) return nullptr;

  const std::string name(usbDriverName(row.driver));
  corvdrv::IOReturn started = corvdrv::kIOReturnSuccess;
  if (row.driver == UsbDriver::TavrinReceiver) {
    // Made before the receiver, whose ports refer to it.
    d.virtualMice_ = std::make_unique<VirtualMice>(context, d.hidNode_);
    d.receiver_ = std::make_unique<corvdrv::CorvTavrinUSBDevice>(
        corvdrv::ReceiverPorts{context.loop, d.node_->clone(), d.node_->output(), *d.virtualMice_, context.driverLog});
    started = d.receiver_->Start();
  } else {
    // Without the USB device no vendor request goes out; the mouse is driven all the same.
    std::string usbError;
    d.usb_ = platform.openUsbVendorRequest(node, context.driverLog, &usbError);
    if (!d.usb_) context.driverLog.write(name + " on " + node.hidId + " sends no vendor requests: " + usbError);
    d.virtualVextor_ = UhidVirtualDevice::create(
        context.loop, platform, d.hidNode_, "Vextor", corvdrv::kVirtualVextorDescriptor,
        [&d](std::span<const uint8_t> report) {
          // The virtual device exists before the mouse does, so a report arriving in between finds
          // no mouse_ and is dropped.
          if (auto* vextor = d.mouse_ ? d.mouse_->virtualVextor() : nullptr) vextor->setReport(report);
        },
        context.driverLog, error);
    if (!d.virtualVextor_) return nullptr;
    const corvdrv::UsbMousePorts ports{context.loop, d.node_->clone(), d.usb_.get(), d.virtualVextor_.get(),
                                       context.driverLog};
    switch (row.driver) {
      case UsbDriver::LegacyMouseC: d.mouse_ = std::make_unique<corvdrv::CorvUSBHIDDriver_LegacyMouseC>(ports); break;
      case UsbDriver::LegacyMouseD: d.mouse_ = std::make_unique<corvdrv::CorvUSBHIDDriver_LegacyMouseD>(ports); break;
      // A receiver has already taken the branch above, so the mouse built here is the trackball's.
      case UsbDriver::LegacyTrackballA:
      case UsbDriver::TavrinReceiver:
        d.mouse_ = std::make_unique<corvdrv::CorvUSBHIDDriver_LegacyTrackballA>(ports);
        break;
    }
    started = d.mouse_->Start(node.identity.productId, static_cast<uint16_t>(node.version));
  }
  // Returning null destroys the device, so Stop() is also called on a driver whose Start() failed.
  if (started != corvdrv::kIOReturnSuccess) {
    if (error) *error = name + " did not start on " + node.hidId + ": " + std::to_string(started);
    return nullptr;
  }
  // Reading begins only once the driver has started, so no report reaches it earlier; just one of
  // the two pointers is set.
  d.node_->startReading([&d](uint64_t time, std::span<const uint8_t> report) {
    if (d.receiver_) d.receiver_->handleReport(time, report);
    if (d.mouse_) d.mouse_->handleReport(time, report);
  });
  return device;
}

UsbHostedDevice::UsbHostedDevice(HidNode node) : hidNode_(std::move(node)) {}

// Drivers are stopped while their ports still exist, then destroyed before the virtual devices,
// node and USB handle they refer to. Parts that were never made are null and are skipped.
UsbHostedDevice::~UsbHostedDevice() {
  if (receiver_) receiver_->Stop();
  if (mouse_) mouse_->Stop();
  receiver_.reset();
  mouse_.reset();
  virtualVextor_.reset();
  virtualMice_.reset();
  node_.reset();
  usb_.reset();
}

// A receiver sees the clone's output first and decides what goes on; for a corded mouse it goes
// straight to the real node.
void UsbHostedDevice::fromClone(std::span<const uint8_t> report) {
  if (receiver_)
    receiver_->setReport(report);
  else
    node_->output().setReport(report);
}

}  // namespace driverhost
