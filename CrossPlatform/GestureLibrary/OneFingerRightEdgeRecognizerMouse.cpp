#include "CrossPlatform/GestureLibrary/OneFingerRightEdgeRecognizerMouse.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

OneFingerRightEdgeRecognizerMouse::OneFingerRightEdgeRecognizerMouse(GestureEngineImpl* engine)
    : OneFingerSingleEdgeRecognizerMouse(engine, Gesture1FingerRightMouseEdgeSwipe, kIdBase, kPrefix) {
    engine->SetProperty<bool>("ONE_FINGER_RIGHTEDGE_LEFT_ENABLED", false);
    engine->SetProperty<bool>("ONE_FINGER_RIGHTEDGE_TOP_ENABLED", false);
    engine->SetProperty<bool>("ONE_FINGER_RIGHTEDGE_RIGHT_ENABLED", true);
}

TouchFramePtr OneFingerRightEdgeRecognizerMouse::RejectFingers(const TouchFramePtr& frame) {
    return RejectFingersInternal(frame, false);
}

} // namespace gesture
