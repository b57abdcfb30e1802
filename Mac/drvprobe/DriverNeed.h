#pragma once
// Which of the maker's legacy Bluetooth devices need the suite's HID filter driver, and
// the probe's answer for a list of connected devices' product ids.

#include <cstdint>
#include <span>

namespace drvprobe {

inline constexpr uint32_t kProductIdsNeedingDriver[] = {0xB00C, 0xB00D, 0xB010, 0xB011, 0xB316, 0xB317, 0xB318};

bool needsDriver(uint32_t productId);
// True at the first product id of the list that needs the driver.
bool anyNeedsDriver(std::span<const uint32_t> productIds);

// The probe's output line and exit status.
struct Answer {
  const char* line;  // "Yes" or "No"
  int exitStatus;    // 1 with "Yes", 0 with "No"
};
Answer answerFor(bool needed);

}  // namespace drvprobe
