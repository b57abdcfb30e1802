#pragma once
// Rejects contacts wider or taller than 10 sensor units (created on the spot by the mouse double taps).

#include "CrossPlatform/GestureLibrary/FingerRejector.h"

namespace gesture {

class MouseThickFingerFingerRejector : public FingerRejector {
public:
    explicit MouseThickFingerFingerRejector(GestureEngineImpl* engine) : FingerRejector(engine) {}
    void TagRejectedFingers(const TouchFramePtr& frame) override;
};

} // namespace gesture
