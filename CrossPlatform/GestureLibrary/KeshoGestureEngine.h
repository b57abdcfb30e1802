#pragma once
// Engine of product 2, a touch mouse.

#include "CrossPlatform/GestureLibrary/MouseGestureEngine.h"

namespace gesture {

class KeshoGestureEngine : public MouseGestureEngine {
public:
    KeshoGestureEngine();
    ~KeshoGestureEngine() override = default;
    eProductId GetProductId() const override { return ProductKesho; }
    int MaximumNumberOfTouchPoints() const override { return 4; }

protected:
    bool ProcessIncompleteFrame(TouchFramePtr& frame, bool& extrapolated, uint64_t time) override;
};

} // namespace gesture
