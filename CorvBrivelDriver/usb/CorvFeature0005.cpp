/*
 * Answers from the stored name and type alone, and passes functions above 2 to the base class.
 */
#include "CorvBrivelDriver/usb/CorvFeature0005.h"

#include <algorithm>

namespace corvdrv {

void CorvFeature0005::handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> p) {
  switch (function) {
    case 0: {
      // setInfo cuts the name to 255 characters, so the length fits one byte.
      const auto length = static_cast<uint8_t>(name_.size());
      sendFeatureResponse(function, softwareId, std::span<const uint8_t>(&length, 1));
      return;
    }
    case 1: {
      // The first 16 characters, whatever character index is asked.
      const auto* chars = reinterpret_cast<const uint8_t*>(name_.data());
      // A 20-character name reports length 20 but sends 16 bytes.
      sendFeatureResponse(function, softwareId, std::span<const uint8_t>(chars, std::min<size_t>(name_.size(), 16)));
      return;
    }
    case 2: sendFeatureResponse(function, softwareId, std::span<const uint8_t>(&deviceType_, 1)); return;
    default: CorvFeature::handleFeatureCommand(function, softwareId, p);
  }
}

}  // namespace corvdrv
