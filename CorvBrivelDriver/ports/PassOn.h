#pragma once
// The platform's own handling of an input report a driver did not consume.

#include <cstdint>
#include <span>

namespace corvdrv {

class PassOn {
 public:
  virtual ~PassOn() = default;
  virtual void handleReport(uint64_t time, std::span<const uint8_t> report) = 0;
};

}  // namespace corvdrv
