/*
 * Function 0 reads the stored pair and function 1 replaces and echoes it.
 */
#include "CorvBrivelDriver/usb/CorvFeature0020.h"

namespace corvdrv {

void CorvFeature0020::handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> p) {
  switch (function) {
    case 0: sendFeatureResponse(function, softwareId, config_); return;
    case 1:
      // Missing bytes count as zero, so an empty request also causes the reset.
      config_ = {p.size() > 0 ? p[0] : uint8_t{0}, p.size() > 1 ? p[1] : uint8_t{0}};
      // The features are held weakly, and those already destroyed are skipped.
      if (config_[0] == 0 && config_[1] == 0)
        for (const auto& weak : tracked_)
          if (auto f = weak.lock()) f->resetToDefaults();
      sendFeatureResponse(function, softwareId, config_);
      return;
    default: CorvFeature::handleFeatureCommand(function, softwareId, p);
  }
}

}  // namespace corvdrv
