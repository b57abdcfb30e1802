#pragma once
// Rejects contacts wider or taller than 12 sensor units (flat fingers) on a touch mouse.

#include "CrossPlatform/GestureLibrary/FingerRejector.h"

namespace gesture {

class TouchMouseFlatFingerRejector : public FingerRejector {
public:
    explicit TouchMouseFlatFingerRejector(GestureEngineImpl* engine) : FingerRejector(engine) {}
    void TagRejectedFingers(const TouchFramePtr& frame) override;
};

} // namespace gesture
