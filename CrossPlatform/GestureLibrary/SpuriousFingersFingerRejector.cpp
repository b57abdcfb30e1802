#include "CrossPlatform/GestureLibrary/SpuriousFingersFingerRejector.h"

#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
constexpr double kMaximumJump = 100.0 / 451.0;
}

void SpuriousFingersFingerRejector::TagRejectedFingers(const TouchFramePtr& frame) {
    if (!engine->PreviousFrame()) return;
    for (int i = 0; i < frame->PointCount(); ++i) {
        vector2f d;
        if (!frame->DisplacementVectorFromIndex(i, d)) continue;
        if (std::fabs(d.x) > kMaximumJump || std::fabs(d.y) > kMaximumJump) {
            TouchPoint p = frame->Point(i);
            CorvTrace2(3, "SpuriousFingersFingerRejector::TagRejectedFingers(). Point id: %d moved too much (%f, %f). Filtering it out.",
                       p.fingerId, d.x, d.y);
            p.rejected = true;
            p.rejectionReasons |= RejectedSpurious;
            frame->SetPoint(i, p);
        }
    }
}

} // namespace gesture
