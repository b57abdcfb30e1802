#include "CorvBrivelDriver/host/DrivenNode.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CorvBrivelDriver/ports/DriverQueue.h"

namespace driverhost {

namespace {
constexpr size_t kMaxReport = 4096;  // hidraw's own limit
}

std::unique_ptr<DrivenNode> DrivenNode::open(runloop::RunLoop& loop, DevicePlatform& platform, const HidNode& node,
                                             std::function<void(std::span<const uint8_t>)> cloneOutput,
                                             corvdrv::DriverLog& log, std::string* error) {
  std::unique_ptr<DrivenNode> driven(new DrivenNode(loop, node, log));
  DrivenNode& d = *driven;
  d.hidraw_ = platform.openHidraw(node.devnode, error);
  if (!d.hidraw_) return nullptr;
  for (const auto& evdev : node.evdevNodes) {
    auto grab = platform.grabEvdev(evdev, error);
    if (!grab) return nullptr;
    d.grabs_.push_back(std::move(grab));
  }
  d.output_ = std::make_unique<HidrawOutput>(d.hidraw_.get(), node.hidId, log);
  auto uhid = platform.openUhid(error);
  if (!uhid) return nullptr;
  const int hidraw = d.hidraw_.get();
  CloneTarget target;
  target.output = cloneOutput ? std::move(cloneOutput) : [output = d.output_.get()](std::span<const uint8_t> report) {
    output->setReport(report);
  };
  target.getFeature = [&platform, hidraw](uint8_t number, std::vector<uint8_t>& report) {
    return platform.getFeatureReport(hidraw, number, report);
  };
  target.setFeature = [&platform, hidraw](std::span<const uint8_t> report) {
    return platform.setFeatureReport(hidraw, report);
  };
  d.clone_ = UhidClone::create(loop, std::move(uhid), node, std::move(target), log, error);
  if (!d.clone_) return nullptr;
  return driven;
}

DrivenNode::~DrivenNode() {
  if (reading_) reading_->cancel();
  clone_.reset();
  grabs_.clear();
}

void DrivenNode::startReading(Reports reports) {
  reports_ = std::move(reports);
  reading_ = loop_.addFd(hidraw_.get(), runloop::kReadable, [this](unsigned) { onReadable(); });
}

void DrivenNode::onReadable() {
  uint8_t report[kMaxReport];
  const ssize_t n = ::read(hidraw_.get(), report, sizeof report);
  if (n > 0) {
    reports_(corvdrv::uptimeNs(loop_), std::span<const uint8_t>(report, static_cast<size_t>(n)));
    return;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  // The node went (its removal follows) or failed: stop reading it.
  if (!readFailureLogged_)
    log_.write("reading " + devnode_ + " ended: " + (n == 0 ? "end of file" : std::strerror(errno)));
  readFailureLogged_ = true;
  if (reading_) reading_->cancel();
}

}  // namespace driverhost
