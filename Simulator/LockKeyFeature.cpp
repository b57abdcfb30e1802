#include "Simulator/LockKeyFeature.h"

namespace sim {

VextorFeature lockKeyStateFeature(std::shared_ptr<Guarded<uint8_t>> locks) {
  VextorFeature feature{kFeatureLockKeyState, 0, 0, {}};
  feature.functions[0] = [locks](const FunctionCall&) -> Answer { return Bytes{locks->get()}; };
  return feature;
}

}  // namespace sim
