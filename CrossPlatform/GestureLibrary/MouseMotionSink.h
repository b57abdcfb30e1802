#pragma once
// Receives the mouse motion that a touch mouse's frame finds in its reports.

#include <cstdint>

namespace gesture {

class MouseMotionSink {
public:
    virtual ~MouseMotionSink() = default;
    virtual void OnMouseMove(int dx, int dy, uint64_t time) = 0;
};

} // namespace gesture
