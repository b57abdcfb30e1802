#pragma once
// Engine of product 0: a touch surface with touchpad gestures. Skips frames
// that repeat the previous one.

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

class RavikGestureEngine : public GestureEngineImpl {
public:
    RavikGestureEngine();
    ~RavikGestureEngine() override = default;
    eProductId GetProductId() const override { return ProductRavik; }
    int MaximumNumberOfTouchPoints() const override { return 4; }

protected:
    bool ProcessCompleteFramePreRejection(const TouchFramePtr& frame) override { return !IsDuplicate(frame); }
};

} // namespace gesture
