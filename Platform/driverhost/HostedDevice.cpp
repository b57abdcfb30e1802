#include "Platform/driverhost/HostedDevice.h"

#include <linux/input.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CorvBrivelDriver/bt/CorvaneQBEventService.h"
#include "Mac/Driver/DriverHostMessages.h"
#include "Platform/driverhost/HostLog.h"

namespace driverhost {

namespace {
constexpr size_t kMaxReport = 4096;  // hidraw's own limit
}

// Output reports of the driver (and of the clone's users) to the real node.
class HostedDevice::HidrawOutput final : public corvdrv::ReportOutput {
 public:
  HidrawOutput(int fd, std::string hidId) : fd_(fd), hidId_(std::move(hidId)) {}
  corvdrv::IOReturn setReport(std::span<const uint8_t> report) override {
    if (report.empty()) return corvdrv::kIOReturnBadArgument;
    if (::write(fd_, report.data(), report.size()) == static_cast<ssize_t>(report.size()))
      return corvdrv::kIOReturnSuccess;
    log("an output report to " + hidId_ + " failed: " + std::strerror(errno));
    return corvdrv::kIOReturnError;
  }

 private:
  int fd_;
  std::string hidId_;
};

std::unique_ptr<HostedDevice> HostedDevice::start(const HostContext& context, const HidNode& node,
                                                  const BluetoothDriverRow& row, std::string* error) {
  std::unique_ptr<HostedDevice> device(new HostedDevice(context, node));
  HostedDevice& d = *device;
  DevicePlatform& platform = context.platform;
  d.hidraw_ = platform.openHidraw(node.devnode, error);
  if (!d.hidraw_) return nullptr;
  for (const auto& evdev : node.evdevNodes) {
    auto grab = platform.grabEvdev(evdev, error);
    if (!grab) return nullptr;
    d.grabs_.push_back(std::move(grab));
  }
  d.eventSink_ = platform.createEventSink(node, error);
  if (!d.eventSink_) return nullptr;
  d.events_ = std::make_unique<UinputEventSink>(*d.eventSink_);
  d.output_ = std::make_unique<HidrawOutput>(d.hidraw_.get(), node.hidId);

  auto uhid = platform.openUhid(error);
  if (!uhid) return nullptr;
  const int hidraw = d.hidraw_.get();
  CloneTarget target;
  target.output = [output = d.output_.get()](std::span<const uint8_t> report) { output->setReport(report); };
  target.getFeature = [&platform, hidraw](uint8_t number, std::vector<uint8_t>& report) {
    return platform.getFeatureReport(hidraw, number, report);
  };
  target.setFeature = [&platform, hidraw](std::span<const uint8_t> report) {
    return platform.setFeatureReport(hidraw, report);
  };
  d.clone_ = UhidClone::create(context.loop, std::move(uhid), node, std::move(target), error);
  if (!d.clone_) return nullptr;

  d.driver_ = makeBluetoothDriver(row.driver, {context.loop, *d.events_, *d.clone_, *d.output_, HostLog::shared()});
  if (const auto started = d.driver_->Start(node.identity.productId); started != corvdrv::kIOReturnSuccess) {
    if (error) *error = std::string(row.name) + " did not start on " + node.hidId + ": " + std::to_string(started);
    return nullptr;
  }
  d.reports_ = context.loop.addFd(hidraw, runloop::kReadable, [&d](unsigned) { d.onReport(); });
  const bool keyboard = row.driver == BluetoothDriver::LegacyKeyboardA || row.driver == BluetoothDriver::LegacyKeyboardC;
  if (d.ledFd_ = platform.ledEvents(*d.eventSink_); keyboard && d.ledFd_ >= 0)
    d.leds_ = context.loop.addFd(d.ledFd_, runloop::kReadable, [&d](unsigned) { d.onLedEvents(); });
  const std::string path = context.socketFolder + "/" + socketName(row.name, node.hidId);
  d.socket_ = DriverSocket::listen(context.loop, path, *d.driver_, context.peers, error);
  if (!d.socket_) return nullptr;
  return device;
}

HostedDevice::HostedDevice(const HostContext& context, HidNode node) : context_(context), node_(std::move(node)) {}

HostedDevice::~HostedDevice() {
  if (reports_) reports_->cancel();
  if (leds_) leds_->cancel();
  socket_.reset();
  if (driver_) driver_->Stop();
  if (events_) events_->releaseAll();
  driver_.reset();
  clone_.reset();
  events_.reset();
  eventSink_.reset();
  grabs_.clear();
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

void HostedDevice::onReport() {
  uint8_t report[kMaxReport];
  const ssize_t n = ::read(hidraw_.get(), report, sizeof report);
  if (n > 0) {
    driver_->handleReport(corvdrv::uptimeNs(context_.loop), std::span<const uint8_t>(report, static_cast<size_t>(n)));
    return;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  // The node went (its removal follows) or failed: stop reading it.
  if (!readFailureLogged_) log("reading " + node_.devnode + " ended: " + (n == 0 ? "end of file" : std::strerror(errno)));
  readFailureLogged_ = true;
  if (reports_) reports_->cancel();
}

}  // namespace driverhost
