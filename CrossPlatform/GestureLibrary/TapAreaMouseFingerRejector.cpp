#include "CrossPlatform/GestureLibrary/TapAreaMouseFingerRejector.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

void TapAreaMouseFingerRejector::TagRejectedFingers(const TouchFramePtr& frame) {
    TouchDeviceInfo info;
    engine->GetTouchDeviceInfo(info);
    const double threshold = tapAreaHeight / static_cast<double>(static_cast<uint32_t>(info.height));
    for (int i = 0; i < frame->PointCount(); ++i) {
        const TouchPoint p = frame->Point(i);
        if (!(p.y > threshold)) continue;
        if (!rejectAll) {
            frame->SetRejectedFinger(p.fingerId, true);
            continue;
        }
        CorvTrace2(3, "TapAreaMouseFingerRejector::TagRejectedFingers(). Rejecting all fingers.");
        for (int k = 0; k < frame->PointCount(); ++k) frame->SetRejectedFinger(frame->Point(k).fingerId, true);
        return;
    }
}

} // namespace gesture
