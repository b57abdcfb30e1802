#include "CorvBrivelDriver/host/HostedDevice.h"

#include <linux/input.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CorvBrivelDriver/bt/CorvaneQBEventService.h"
#include "CorvBrivelDriver/host/DriverHostMessages.h"
#include "CorvBrivelDriver/host/HostLog.h"

namespace driverhost {

std::unique_ptr<HostedDevice> HostedDevice::start(const HostContext& context, const HidNode& node,
                                                  const BluetoothDriverRow& row, std::string* error) {
  std::unique_ptr<HostedDevice> device(new HostedDevice(node));
  HostedDevice& d = *device;
  DevicePlatform& platform = context.platform;
  d.node_ = DrivenNode::open(context.loop, platform, node, nullptr, context.driverLog, error);
  if (!d.node_) return nullptr;
  d.eventSink_ = platform.createEventSink(node, error);
  if (!d.eventSink_) return nullptr;
  d.events_ = std::make_unique<UinputEventSink>(*d.eventSink_);

  d.driver_ = makeBluetoothDriver(row.driver,
                                  {context.loop, *d.events_, d.node_->clone(), d.node_->output(), context.driverLog});
  if (const auto started = d.driver_->Start(node.identity.productId); started != corvdrv::kIOReturnSuccess) {
    if (error) *error = std::string(row.name) + " did not start on " + node.hidId + ": " + std::to_string(started);
    return nullptr;
  }
  d.node_->startReading([&d](uint64_t time, std::span<const uint8_t> report) { d.driver_->handleReport(time, report); });
  const bool keyboard = row.driver == BluetoothDriver::LegacyKeyboardA || row.driver == BluetoothDriver::LegacyKeyboardC;
  if (d.ledFd_ = platform.ledEvents(*d.eventSink_); keyboard && d.ledFd_ >= 0)
    d.leds_ = context.loop.addFd(d.ledFd_, runloop::kReadable, [&d](unsigned) { d.onLedEvents(); });
  const std::string path = context.socketFolder + "/" + socketName(row.name, node.hidId);
  d.socket_ = DriverSocket::listen(context.loop, path, *d.driver_, context.peers, context.driverLog, error);
  if (!d.socket_) return nullptr;
  return device;
}

HostedDevice::HostedDevice(HidNode node) : hidNode_(std::move(node)) {}

HostedDevice::~HostedDevice() {
  if (leds_) leds_->cancel();
  socket_.reset();
  if (driver_) driver_->Stop();
  if (events_) events_->releaseAll();
  driver_.reset();
  node_.reset();
  events_.reset();
  eventSink_.reset();
}

void HostedDevice::onLedEvents() {
  input_event events[16];
  const ssize_t n = ::read(ledFd_, events, sizeof events);
  if (n <= 0) {
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) leds_->cancel();  // the virtual keyboard went
    return;
  }
  for (size_t i = 0; i < static_cast<size_t>(n) / sizeof(input_event); ++i) {
    if (events[i].type != EV_LED || events[i].code != LED_CAPSL) continue;
    if (auto* service = driver_->eventService()) service->setAlphaLockFeedback(events[i].value != 0);
  }
}

}  // namespace driverhost
