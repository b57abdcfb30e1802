/*
 * Marks a contact as rejected when either its width or its height exceeds 10.0: one of 4.0 by 10.5
 * is marked, one of exactly 10.0 by 10.0 is not.
 */
#include "CrossPlatform/GestureLibrary/MouseThickFingerFingerRejector.h"

namespace gesture {

namespace {
constexpr double kMaximumSize = 10.0;
}

void MouseThickFingerFingerRejector::TagRejectedFingers(const TouchFramePtr& frame) {
    for (int i = 0; i < frame->PointCount(); ++i) {
        const TouchPoint p = frame->Point(i);
        if (p.width > kMaximumSize || p.height > kMaximumSize) {
            CorvTrace2(3, "MouseThickFingerFingerRejector::TagRejectedFingers(). Finger id: %d rejected (too fat).",
                       p.fingerId);
            frame->SetRejectedFinger(p.fingerId, true);
        }
    }
}

} // namespace gesture
