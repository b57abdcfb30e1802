#pragma once
// The results of one report: the frame's points and up to 15 gesture records.

#include <array>
#include <cstdint>

#include "CrossPlatform/GestureLibrary/GestureInfo.h"
#include "CrossPlatform/GestureLibrary/TouchPoint.h"

namespace gesture {

inline constexpr size_t kMaxResultPoints = 10;
inline constexpr size_t kMaxResultGestures = 15;

struct GestureResults {
    uint64_t timeStamp = 0;
    uint32_t frameNumber = 0;
    std::array<TouchPoint, kMaxResultPoints> points{};
    uint64_t pointCount = 0;
    bool synthetic = false;
    std::array<GestureInfo, kMaxResultGestures> gestures{};
    uint64_t gestureCount = 0;
    bool lifted = false;
    bool clicking = false;
    bool moving = false;
};

} // namespace gesture
