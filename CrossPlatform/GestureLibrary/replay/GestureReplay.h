#pragma once
// Replays a finger script through a product's engine facade: one line per
// processed frame and per reported gesture record, and every broken invariant.

#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEnums.h"
#include "CrossPlatform/GestureLibrary/replay/FingerScript.h"

namespace gesture::replay {

struct ReplayOutcome {
    std::vector<std::string> lines;
    std::vector<std::string> violations;
    size_t reports = 0;
    size_t frames = 0;
};

ReplayOutcome Replay(eProductId product, const FingerScript& script);

} // namespace gesture::replay
