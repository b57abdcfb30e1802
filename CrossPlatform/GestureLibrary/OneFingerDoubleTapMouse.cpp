#include "CrossPlatform/GestureLibrary/OneFingerDoubleTapMouse.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/MouseThickFingerFingerRejector.h"

namespace gesture {

OneFingerDoubleTapMouse::OneFingerDoubleTapMouse(GestureEngineImpl* engine) : OneFingerDoubleTap(engine) {
    CorvTrace2(3, "OneFingerDoubleTapMouse::OneFingerDoubleTapMouse()\n");
}

TouchFramePtr OneFingerDoubleTapMouse::RejectFingers(const TouchFramePtr& frame) {
    MouseThickFingerFingerRejector thick(Engine());
    return CloneWithoutTagged(frame, {&thick});
}

} // namespace gesture
