#include "CorvBrivelDriver/usb/CorvFeatureList.h"

#include <array>

namespace corvdrv {

namespace {
uint8_t param(std::span<const uint8_t> p, size_t i) { return i < p.size() ? p[i] : 0; }
}  // namespace

void CorvFeature0000::handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> p) {
  switch (function) {
    case 0: {
      const uint16_t id = static_cast<uint16_t>(param(p, 0) << 8 | param(p, 1));
      std::array<uint8_t, 3> answer{};  // index, type, version
      for (size_t i = 0; i < features_.size(); ++i)
        if (features_[i] == id) {
          answer[0] = static_cast<uint8_t>(i);
          break;
        }
      sendFeatureResponse(function, softwareId, answer);
      return;
    }
    case 1: {
      const std::array<uint8_t, 3> answer = {0x04, 0x05, param(p, 2)};
      sendFeatureResponse(function, softwareId, answer);
      return;
    }
    default: CorvFeature::handleFeatureCommand(function, softwareId, p);
  }
}

void CorvFeature0001::handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> p) {
  switch (function) {
    case 0: {
      const uint8_t count = static_cast<uint8_t>(features_.empty() ? 0 : features_.size() - 1);
      sendFeatureResponse(function, softwareId, std::span<const uint8_t>(&count, 1));
      return;
    }
    case 1: {
      const size_t index = param(p, 0);
      const uint16_t id = index < features_.size() ? features_[index] : 0;
      const std::array<uint8_t, 2> answer = {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
      sendFeatureResponse(function, softwareId, answer);
      return;
    }
    default: CorvFeature::handleFeatureCommand(function, softwareId, p);
  }
}

}  // namespace corvdrv
