#include "Simulator/legacy/LegacyHidLink.h"

namespace sim::legacy {

std::unique_ptr<LegacyHidLink> LegacyHidLink::attach(hid::SimulatedBackend& backend, hid::DeviceInfo info,
                                                     runloop::RunLoop& loop, Responder responder) {
  hid::UniqueFd end = backend.attach(std::move(info));
  if (!end) return nullptr;
  return std::make_unique<LegacyHidLink>(loop, std::move(end), std::move(responder));
}

LegacyHidLink::LegacyHidLink(runloop::RunLoop& loop, hid::UniqueFd deviceEnd, Responder responder)
    : channel_(std::move(deviceEnd), 64), responder_(std::move(responder)) {
  source_ = loop.addFd(channel_.fd(), runloop::kReadable, [this](unsigned) { readHost(); });
}

LegacyHidLink::~LegacyHidLink() {
  if (source_) source_->cancel();
}

void LegacyHidLink::readHost() {
  const auto status = channel_.readPending([this](std::span<const uint8_t> report) {
    received_.emplace_back(report.begin(), report.end());
    if (!responder_) return;
    for (const auto& answer : responder_(report)) channel_.writeReport(answer);
  });
  if (status == hid::ReportChannel::ReadStatus::Gone && source_) source_->cancel();
}

void LegacyHidLink::send(const Bytes& report) { channel_.writeReport(report); }

}  // namespace sim::legacy
