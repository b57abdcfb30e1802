#pragma once
// A wheel clock a test moves by hand: it stands at `upTime` (1 s of up time at first).

#include <cstdint>

#include "Mac/Daemon/features/wheel/QBWheelClock.h"

namespace agent_testing {

struct ManualWheelClock final : QBWheelClock {
  std::uint64_t upTimeInNanoSeconds() const override { return upTime; }

  std::uint64_t upTime = 1'000'000'000;
};

}  // namespace agent_testing
