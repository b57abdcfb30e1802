#include "CrossPlatform/GestureLibrary/TwoFingerDoubleTapMouse.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/MouseThickFingerFingerRejector.h"

namespace gesture {

TwoFingerDoubleTapMouse::TwoFingerDoubleTapMouse(GestureEngineImpl* engine) : TwoFingerDoubleTap(engine) {
    CorvTrace2(3, "TwoFingerDoubleTapMouse::TwoFingerDoubleTapMouse()\n");
}

TouchFramePtr TwoFingerDoubleTapMouse::RejectFingers(const TouchFramePtr& frame) {
    TouchFramePtr copy = Engine()->Clone(frame);
    if (!copy) return {};
    MouseThickFingerFingerRejector thick(Engine());
    thick.EnableLogging(IsLoggingEnabled());
    thick.TagRejectedFingers(copy);
    copy->RemoveRejectedFingers(false);
    return copy;
}

} // namespace gesture
