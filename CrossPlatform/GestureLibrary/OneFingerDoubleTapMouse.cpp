#include "CrossPlatform/GestureLibrary/OneFingerDoubleTapMouse.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/MouseThickFingerFingerRejector.h"

namespace gesture {

OneFingerDoubleTapMouse::OneFingerDoubleTapMouse(GestureEngineImpl* engine) : OneFingerDoubleTap(engine) {
    CorvTrace2(3, "OneFingerDoubleTapMouse::OneFingerDoubleTapMouse()\n");
}

TouchFramePtr OneFingerDoubleTapMouse::RejectFingers(const TouchFramePtr& frame) {
    TouchFramePtr copy = Engine()->Clone(frame);
    if (!copy) return {};
    MouseThickFingerFingerRejector thick(Engine());
    thick.EnableLogging(IsLoggingEnabled());
    thick.TagRejectedFingers(copy);
    copy->RemoveRejectedFingers(false);
    return copy;
}

} // namespace gesture
