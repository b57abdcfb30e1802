#pragma once
// Rejects both fingers of a two-finger tap whose vertical spacing exceeds a maximum.

#include "CrossPlatform/GestureLibrary/FingerRejector.h"

namespace gesture {

class MouseDoubleTapSpacingFingerRejector : public FingerRejector {
public:
    MouseDoubleTapSpacingFingerRejector(GestureEngineImpl* engine, double maximumSpacing)
        : FingerRejector(engine), maximumSpacing(maximumSpacing) {}
    void TagRejectedFingers(const TouchFramePtr& frame) override;

private:
    double maximumSpacing;
};

} // namespace gesture
