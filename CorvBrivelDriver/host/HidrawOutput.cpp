#include "CorvBrivelDriver/host/HidrawOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CorvBrivelDriver/host/HostLog.h"

namespace driverhost {

corvdrv::IOReturn HidrawOutput::setReport(std::span<const uint8_t> report) {
  if (report.empty()) return corvdrv::kIOReturnBadArgument;
  if (::write(fd_, report.data(), report.size()) == static_cast<ssize_t>(report.size())) return corvdrv::kIOReturnSuccess;
  log("an output report to " + hidId_ + " failed: " + std::strerror(errno));
  return corvdrv::kIOReturnError;
}

}  // namespace driverhost
