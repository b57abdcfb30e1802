#include "CrossPlatform/GestureLibrary/MouseDoubleTapSpacingFingerRejector.h"

#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

void MouseDoubleTapSpacingFingerRejector::TagRejectedFingers(const TouchFramePtr& frame) {
    TouchFramePtr clone = engine->Clone(frame);
    if (!clone) return;
    clone->RemoveRejectedFingers(false);
    if (clone->PointCount() != 2) return;
    const double d = std::fabs(clone->Point(0).y - clone->Point(1).y);
    if (d > maximumSpacing) {
        CorvTrace2(3,
                   "MouseDoubleTapSpacingFingerRejector::TagRejectedFingers(): Vertical distance between fingers (%f) exceeds maximum (%f). Rejecting all fingers.",
                   d, maximumSpacing);
        frame->SetRejectedFinger(clone->Point(0).fingerId, true);
        frame->SetRejectedFinger(clone->Point(1).fingerId, true);
    }
}

} // namespace gesture
