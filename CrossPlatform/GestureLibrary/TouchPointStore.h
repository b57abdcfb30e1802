/*
 * Keeps a frame's points by value for extrapolation: CopyFrom() takes them from a frame and
 * PointFromId() finds one again by finger id.
 */
#pragma once
// A copy of a frame's points kept for extrapolation (tPoints).

#include <array>
#include <cstdint>

#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

struct tPoints {
    uint64_t count = 0;
    std::array<TouchPoint, kMaxTouchPoints> points{};

    void CopyFrom(const TouchFrame& frame) {
        count = static_cast<uint64_t>(frame.PointCount());
        // Count keeps the frame's full number, so both loops also stop at the array's size.
        for (uint64_t i = 0; i < count && i < points.size(); ++i) points[i] = frame.Point(static_cast<int>(i));
    }
    TouchPoint PointFromId(int fingerId) const {
        for (uint64_t i = 0; i < count && i < points.size(); ++i) {
            if (static_cast<int>(points[i].fingerId) == fingerId) return points[i];
        }
        // An unknown id gives a point at 0,0 with finger id 0.
        return TouchPoint{};
    }
};

} // namespace gesture
