#pragma once
// Rejects contacts in the side bands, 100 sensor units in from the left and right edges of a touch mouse.

#include "CrossPlatform/GestureLibrary/FingerRejector.h"

namespace gesture {

class TouchMouseFingerRejector : public FingerRejector {
public:
    explicit TouchMouseFingerRejector(GestureEngineImpl* engine) : FingerRejector(engine) {}
    void TagRejectedFingers(const TouchFramePtr& frame) override;
};

} // namespace gesture
