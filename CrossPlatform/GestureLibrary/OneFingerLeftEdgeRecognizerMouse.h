#pragma once
// The touch mouse's one-finger swipe from its left edge only.

#include "CrossPlatform/GestureLibrary/OneFingerSingleEdgeRecognizerMouse.h"

namespace gesture {

class OneFingerLeftEdgeRecognizerMouse : public OneFingerSingleEdgeRecognizerMouse {
public:
    static constexpr uint32_t kIdBase = 43000;
    static constexpr const char* kPrefix = "LEFT";

    explicit OneFingerLeftEdgeRecognizerMouse(GestureEngineImpl* engine);

    TouchFramePtr RejectFingers(const TouchFramePtr& frame) override;
};

} // namespace gesture
