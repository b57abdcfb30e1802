#pragma once
// The two-finger double tap of a touch mouse: too thick fingers are removed
// before the double-tap machine sees a frame.

#include "CrossPlatform/GestureLibrary/TwoFingerDoubleTap.h"

namespace gesture {

class TwoFingerDoubleTapMouse : public TwoFingerDoubleTap {
public:
    explicit TwoFingerDoubleTapMouse(GestureEngineImpl* engine);
    const char* GetRecognizerClassName() const override { return "TwoFingerDoubleTapMouse"; }

protected:
    TouchFramePtr RejectFingers(const TouchFramePtr& frame) override;
};

} // namespace gesture
