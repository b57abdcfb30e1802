#pragma once
// The host side of a simulated device for the drivers' tests: opens the device through
// the simulated HID back end like a hidraw node, hands each input report to `onReport`
// on the run loop and sends the driver's output reports.

#include <functional>
#include <memory>
#include <span>

#include "CorvBrivelDriver/ports/DriverQueue.h"
#include "CorvBrivelDriver/ports/ReportOutput.h"
#include "Platform/hid/SimulatedBackend.h"

namespace corvdrv::testing {

class SimulatedHidLink final : public ReportOutput {
 public:
  SimulatedHidLink(DriverQueue& queue, hid::SimulatedBackend& backend, const hid::DeviceInfo& info) : queue_(queue) {
    auto opened = backend.open(info);
    if (opened.result != hid::IoResult::Success) return;
    channel_ = std::move(opened.channel);
    source_ = queue.addFd(channel_->fd(), runloop::kReadable, [this](unsigned) {
      channel_->readPending([this](std::span<const uint8_t> r) {
        if (onReport) onReport(uptimeNs(queue_), r);
      });
    });
  }
  ~SimulatedHidLink() override {
    if (source_) source_->cancel();
  }

  bool open() const { return static_cast<bool>(channel_); }
  IOReturn setReport(std::span<const uint8_t> report) override {
    if (!channel_) return kIOReturnNoDevice;
    return channel_->writeReport(report) == hid::IoResult::Success ? kIOReturnSuccess : kIOReturnError;
  }

  std::function<void(uint64_t, std::span<const uint8_t>)> onReport;

 private:
  DriverQueue& queue_;
  std::unique_ptr<hid::ReportChannel> channel_;
  runloop::SourceRef source_;
};

}  // namespace corvdrv::testing
