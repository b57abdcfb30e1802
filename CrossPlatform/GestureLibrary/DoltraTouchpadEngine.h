#pragma once
// The engines of the two touchpads: product 1 over its own frame and
// factory, and product 3, which drops incomplete frames, keeps no cursor stop
// and ignores swipe events.

#include "CrossPlatform/GestureLibrary/DoltraGestureEngine.h"
#include "CrossPlatform/GestureLibrary/DoltraTouchFrame.h"
#include "CrossPlatform/GestureLibrary/ProductFactories.h"
#include "CrossPlatform/GestureLibrary/VunelTouchFrame.h"

namespace gesture {

using DoltraTouchpadEngine = DoltraGestureEngine<DoltraTouchFrame, DoltraRecognizersFactory>;

template <class Factory>
class VunelGestureEngine : public DoltraGestureEngine<VunelTouchFrame, Factory> {
public:
    using DoltraGestureEngine<VunelTouchFrame, Factory>::DoltraGestureEngine;
    eProductId GetProductId() const override { return ProductVunel; }
    void OnGestureEvent(const TouchFramePtr&, const GestureInfo&, std::shared_ptr<GestureInfo>&) override {}

protected:
    bool ProcessIncompleteFrame(TouchFramePtr&, bool& extrapolated, uint64_t) override {
        extrapolated = false;
        return false;
    }
    void ProcessCompleteFramePostRejection(const TouchFramePtr& frame) override { frame->RemoveRejectedFingers(true); }
};

using VunelTouchpadEngine = VunelGestureEngine<VunelRecognizersFactory>;

} // namespace gesture
