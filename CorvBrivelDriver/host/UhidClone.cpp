#include "CorvBrivelDriver/host/UhidClone.h"

#include <linux/uhid.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CorvBrivelDriver/host/UhidMessages.h"

namespace driverhost {

std::unique_ptr<UhidClone> UhidClone::create(runloop::RunLoop& loop, hid::UniqueFd uhid, const HidNode& node,
                                             CloneTarget target, corvdrv::DriverLog& log, std::string* error,
                                             std::optional<std::string> phys) {
  uhid::Create create;
  create.name = node.identity.name;
  create.phys = phys ? *phys : physOf(node);
  create.uniq = node.identity.uniq;
  create.bus = node.identity.bus;
  create.vendor = node.identity.vendorId;
  create.product = node.identity.productId;
  create.version = node.version;
  create.country = node.country;
  create.descriptor = node.descriptor;
  const auto event = uhid::encodeCreate(create);
  if (!event) {
    if (error) *error = "the report descriptor of " + node.hidId + " does not fit a clone";
    return nullptr;
  }
  std::unique_ptr<UhidClone> clone(new UhidClone(std::move(uhid), node.hidId, std::move(target), log));
  if (!clone->write(*event)) {
    if (error) *error = "the kernel refused the clone of " + node.hidId + ": " + std::strerror(errno);
    clone->uhid_.reset();  // nothing to destroy
    return nullptr;
  }
  UhidClone* self = clone.get();
  clone->source_ = loop.addFd(self->uhid_.get(), runloop::kReadable, [self](unsigned) { self->onKernelEvent(); });
  return clone;
}

UhidClone::UhidClone(hid::UniqueFd uhid, std::string hidId, CloneTarget target, corvdrv::DriverLog& log)
    : uhid_(std::move(uhid)), hidId_(std::move(hidId)), target_(std::move(target)), log_(log) {}

UhidClone::~UhidClone() {
  if (source_) source_->cancel();
  if (uhid_) write(uhid::encodeDestroy());
}

bool UhidClone::write(std::span<const uint8_t> event) {
  for (;;) {
    const ssize_t n = ::write(uhid_.get(), event.data(), event.size());
    if (n == static_cast<ssize_t>(event.size())) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

void UhidClone::handleReport(uint64_t, std::span<const uint8_t> report) {
  const auto event = uhid::encodeInput(report);
  if (!event) {
    log_.write("clone of " + hidId_ + ": a report of " + std::to_string(report.size()) + " bytes was dropped");
    return;
  }
  if (!write(*event) && !writeFailureLogged_) {
    writeFailureLogged_ = true;
    log_.write("clone of " + hidId_ + ": cannot write its input: " + std::strerror(errno));
  }
}

void UhidClone::onKernelEvent() {
  uint8_t buffer[sizeof(uhid_event)];
  const ssize_t n = ::read(uhid_.get(), buffer, sizeof buffer);
  if (n <= 0) return;
  std::string error;
  const auto event = uhid::decodeKernelEvent(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), &error);
  if (!event) {
    log_.write("clone of " + hidId_ + ": " + error + " was dropped");
    return;
  }
  if (const auto* output = std::get_if<uhid::Output>(&*event)) {
    if (output->reportType == UHID_FEATURE_REPORT) {
      if (target_.setFeature) target_.setFeature(output->report);
    } else if (target_.output) {
      target_.output(output->report);
    }
  } else if (const auto* get = std::get_if<uhid::GetReport>(&*event)) {
    std::vector<uint8_t> report;
    const int err = target_.getFeature ? target_.getFeature(get->reportNumber, report) : EIO;
    write(uhid::encodeGetReportReply(get->id, static_cast<uint16_t>(err), report));
  } else if (const auto* set = std::get_if<uhid::SetReport>(&*event)) {
    const int err = target_.setFeature ? target_.setFeature(set->report) : EIO;
    write(uhid::encodeSetReportReply(set->id, static_cast<uint16_t>(err)));
  }
}

}  // namespace driverhost
