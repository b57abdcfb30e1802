#pragma once
// An output report to the real device (report id first).

#include <cstdint>
#include <span>

#include "CorvBrivelDriver/ports/IOReturn.h"

namespace corvdrv {

class ReportOutput {
 public:
  virtual ~ReportOutput() = default;
  virtual IOReturn setReport(std::span<const uint8_t> report) = 0;
};

}  // namespace corvdrv
