#include "CrossPlatform/GestureLibrary/TouchMouseFingerRejector.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
constexpr double kSideBand = 100.0;  // sensor units
}

void TouchMouseFingerRejector::TagRejectedFingers(const TouchFramePtr& frame) {
    TouchDeviceInfo info;
    engine->GetTouchDeviceInfo(info);
    const double maxX = static_cast<uint32_t>(info.width);
    const double maxY = static_cast<uint32_t>(info.height);
    const double lower = kSideBand / maxY;
    const double upper = (1 - kSideBand / maxX) * maxX / maxY;
    for (int i = 0; i < frame->PointCount(); ++i) {
        TouchPoint p = frame->Point(i);
        if (p.x < lower || p.x > upper) {
            CorvTrace2(4, "TouchMouseFingerRejector::TagRejectedFingers(). Finger id: %d rejected.", p.fingerId);
            p.rejected = true;
            p.rejectionReasons |= RejectedSideBand;
            frame->SetPoint(i, p);
        }
    }
}

} // namespace gesture
