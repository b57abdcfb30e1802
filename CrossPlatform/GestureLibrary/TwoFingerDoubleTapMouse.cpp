/*
 * Adapts the two-finger double tap to a touch mouse by filtering out thick fingers.
 */
#include "CrossPlatform/GestureLibrary/TwoFingerDoubleTapMouse.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/MouseThickFingerFingerRejector.h"

namespace gesture {

TwoFingerDoubleTapMouse::TwoFingerDoubleTapMouse(GestureEngineImpl* engine) : TwoFingerDoubleTap(engine) {
    CorvTrace2(3, "TwoFingerDoubleTapMouse::TwoFingerDoubleTapMouse()\n");
}

// The rejector is built anew on each call, so it carries no state of its own between frames.
TouchFramePtr TwoFingerDoubleTapMouse::RejectFingers(const TouchFramePtr& frame) {
    MouseThickFingerFingerRejector thick(Engine());
    return CloneWithoutTagged(frame, {&thick});
}

} // namespace gesture
