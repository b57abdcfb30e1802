/*
 * Narrows the single-edge mouse recognizer to the left band through three property settings, and
 * hands finger filtering to the helper it inherits.
 */
#include "CrossPlatform/GestureLibrary/OneFingerLeftEdgeRecognizerMouse.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

OneFingerLeftEdgeRecognizerMouse::OneFingerLeftEdgeRecognizerMouse(GestureEngineImpl* engine)
    : OneFingerSingleEdgeRecognizerMouse(engine, Gesture1FingerLeftMouseEdgeSwipe, kIdBase, kPrefix) {
    // These run after the base constructor, so they override whatever its setup left in the three
    // switches.
    engine->SetProperty<bool>("ONE_FINGER_LEFTEDGE_LEFT_ENABLED", true);
    engine->SetProperty<bool>("ONE_FINGER_LEFTEDGE_TOP_ENABLED", false);
    engine->SetProperty<bool>("ONE_FINGER_LEFTEDGE_RIGHT_ENABLED", false);
}

TouchFramePtr OneFingerLeftEdgeRecognizerMouse::RejectFingers(const TouchFramePtr& frame) {
    return RejectFingersInternal(frame, true);
}

} // namespace gesture
