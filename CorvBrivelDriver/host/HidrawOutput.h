#pragma once
// Output reports of a driver (and of its clone's users) to the real hidraw node: each report
// is one write; a failed one is logged and answered with an error.

#include <string>

#include "CorvBrivelDriver/ports/DriverLog.h"
#include "CorvBrivelDriver/ports/ReportOutput.h"

namespace driverhost {

class HidrawOutput final : public corvdrv::ReportOutput {
 public:
  // A failed write is written to `log`, which outlives the output.
  HidrawOutput(int fd, std::string hidId, corvdrv::DriverLog& log) : fd_(fd), hidId_(std::move(hidId)), log_(log) {}
  corvdrv::IOReturn setReport(std::span<const uint8_t> report) override;

 private:
  int fd_;
  std::string hidId_;
  corvdrv::DriverLog& log_;
};

}  // namespace driverhost
