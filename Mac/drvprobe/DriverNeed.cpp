/*
 * Looks product ids up in the header's fixed table and turns the result into the probe's output
 * line and exit status.
 */
#include "Mac/drvprobe/DriverNeed.h"

#include <algorithm>

namespace drvprobe {

bool needsDriver(uint32_t productId) {
  return std::ranges::find(kProductIdsNeedingDriver, productId) != std::end(kProductIdsNeedingDriver);
}

bool anyNeedsDriver(std::span<const uint32_t> productIds) {
  return std::ranges::any_of(productIds, needsDriver);
}

Answer answerFor(bool needed) { return needed ? Answer{"Yes", 1} : Answer{"No", 0}; }

}  // namespace drvprobe
