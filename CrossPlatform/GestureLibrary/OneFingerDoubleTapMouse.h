#pragma once
// The one-finger double tap of a touch mouse: too thick fingers are removed
// before the double-tap machine sees a frame.

#include "CrossPlatform/GestureLibrary/OneFingerDoubleTap.h"

namespace gesture {

class OneFingerDoubleTapMouse : public OneFingerDoubleTap {
public:
    explicit OneFingerDoubleTapMouse(GestureEngineImpl* engine);
    const char* GetRecognizerClassName() const override { return "OneFingerDoubleTapMouse"; }

protected:
    TouchFramePtr RejectFingers(const TouchFramePtr& frame) override;
};

} // namespace gesture
