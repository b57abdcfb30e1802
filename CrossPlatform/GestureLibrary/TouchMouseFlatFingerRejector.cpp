#include "CrossPlatform/GestureLibrary/TouchMouseFlatFingerRejector.h"

namespace gesture {

namespace {
constexpr double kMaximumSize = 12.0;
}

void TouchMouseFlatFingerRejector::TagRejectedFingers(const TouchFramePtr& frame) {
    for (int i = 0; i < frame->PointCount(); ++i) {
        TouchPoint p = frame->Point(i);
        if (p.width > kMaximumSize || p.height > kMaximumSize) {
            CorvTrace2(4, "TouchMouseFlatFingerRejector::TagRejectedFingers(). Finger id: %d rejected (w: %f, h: %f).",
                       p.fingerId, p.width, p.height);
            p.rejected = true;
            p.rejectionReasons |= RejectedFlat;
            frame->SetPoint(i, p);
        }
    }
}

} // namespace gesture
