#pragma once
// Creates the emulated feature object of a feature id; null for an id the emulation
// does not have.

#include <cstdint>
#include <memory>

#include "CorvBrivelDriver/usb/CorvFeature.h"

namespace corvdrv {

std::shared_ptr<CorvFeature> createCorvFeature(uint16_t featureId);

}  // namespace corvdrv
