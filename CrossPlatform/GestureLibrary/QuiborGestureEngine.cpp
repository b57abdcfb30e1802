#include "CrossPlatform/GestureLibrary/QuiborGestureEngine.h"

#include "CrossPlatform/GestureLibrary/ProductFactories.h"
#include "CrossPlatform/GestureLibrary/QuiborTouchFrame.h"

namespace gesture {

QuiborGestureEngine::QuiborGestureEngine()
    : MouseGestureEngine("QUIBOR_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_AMOUNT", 3610,
                         "QUIBOR_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_DURATION", 3611) {
    m_history.clear();
    Build<QuiborTouchFrame, QuiborRecognizersFactory>();
}

QuiborGestureEngine::~QuiborGestureEngine() { m_history.clear(); }

bool QuiborGestureEngine::ProcessIncompleteFrame(TouchFramePtr& frame, bool& extrapolated, uint64_t time) {
    UpdateMoving(time);
    extrapolated = false;
    CorvTrace2(3, "QuiborGestureEngine::ProcessReport(), expecting frame with %d or more fingers",
               frame->PointCount() + static_cast<int>(frame->RemainingPointCount()));
    return ExtrapolateIfNeeded(frame, extrapolated, kReportPeriodMs, m_history);
}

bool QuiborGestureEngine::ProcessCompleteFramePreRejection(const TouchFramePtr& frame) {
    MouseGestureEngine::ProcessCompleteFramePreRejection(frame);
    if (frame->PointCount() > 0) {
        if (!frame->IsExtrapolated()) {
            if (TouchFramePtr copy = frame->cloneIdentical(FramePool())) m_history.add(copy);
        }
    } else {
        m_history.clear();
    }
    return true;
}

} // namespace gesture
