#pragma once
// The touch mouse's one-finger swipe from its right edge only.

#include "CrossPlatform/GestureLibrary/OneFingerSingleEdgeRecognizerMouse.h"

namespace gesture {

class OneFingerRightEdgeRecognizerMouse : public OneFingerSingleEdgeRecognizerMouse {
public:
    static constexpr uint32_t kIdBase = 44000;
    static constexpr const char* kPrefix = "RIGHT";

    explicit OneFingerRightEdgeRecognizerMouse(GestureEngineImpl* engine);

    TouchFramePtr RejectFingers(const TouchFramePtr& frame) override;
};

} // namespace gesture
