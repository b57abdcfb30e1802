#include "CrossPlatform/GestureLibrary/KeshoGestureEngine.h"

#include "CrossPlatform/GestureLibrary/KeshoTouchFrame.h"
#include "CrossPlatform/GestureLibrary/ProductFactories.h"

namespace gesture {

KeshoGestureEngine::KeshoGestureEngine()
    : MouseGestureEngine("KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_AMOUNT", 3600,
                         "KESHO_GESTURE_ENGINE_DEFAULT_MOTION_FILTER_DURATION", 3601) {
    Build<KeshoTouchFrame, KeshoRecognizersFactory>();
}

bool KeshoGestureEngine::ProcessIncompleteFrame(TouchFramePtr& frame, bool& extrapolated, uint64_t time) {
    UpdateMoving(time);
    return GestureEngineImpl::ProcessIncompleteFrame(frame, extrapolated, time);
}

} // namespace gesture
