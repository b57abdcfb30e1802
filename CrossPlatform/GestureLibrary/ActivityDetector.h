#pragma once
// The last frame that had touch points: when it came and where its points
// lay. The touch-mouse double taps refuse to start shortly after it.

#include <algorithm>
#include <cstdint>

#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

struct ActivityDetector {
    uint64_t timeStamp = 0;  // 0: no activity seen yet
    double minimumX = 1.0;
    double maximumX = 0.0;
    double maximumY = 0.0;
    double minimumY = 1.0;

    void Event(const TouchFramePtr& frame) {
        if (!frame || frame->PointCount() == 0) return;
        timeStamp = frame->TimeStamp();
        minimumX = 1.0;
        maximumX = 0.0;
        maximumY = 0.0;
        minimumY = 1.0;
        for (int i = 0; i < frame->PointCount(); ++i) {
            const TouchPoint p = frame->Point(i);
            minimumX = std::min(minimumX, p.x);
            maximumX = std::max(maximumX, p.x);
            maximumY = std::max(maximumY, p.y);
            minimumY = std::min(minimumY, p.y);
        }
    }
};

} // namespace gesture
