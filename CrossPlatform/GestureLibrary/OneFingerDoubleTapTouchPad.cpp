#include "CrossPlatform/GestureLibrary/OneFingerDoubleTapTouchPad.h"

namespace gesture {

bool OneFingerDoubleTapTouchPad::ValidTransition(bool flag, const TouchFramePtr& previousFiltered,
                                                 const TouchFramePtr& current) {
    if (flag) return true;
    if (!previousFiltered) return true;
    return current && previousFiltered->TotalPointCount() < current->TotalPointCount();
}

} // namespace gesture
