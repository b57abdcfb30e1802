#include "CorvBrivelDriver/host/HidrawOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>


namespace driverhost {

corvdrv::IOReturn HidrawOutput::setReport(std::span<const uint8_t> report) {
  if (report.empty()) return corvdrv::kIOReturnBadArgument;
  if (::write(fd_, report.data(), report.size()) == static_cast<ssize_t>(report.size())) return corvdrv::kIOReturnSuccess;
  log_.write("an output report to " + hidId_ + " failed: " + std::strerror(errno));
  return corvdrv::kIOReturnError;
}

}  // namespace driverhost
