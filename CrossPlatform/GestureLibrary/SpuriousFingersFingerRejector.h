#pragma once
// Rejects contacts that jumped more than 100/451 of the surface between two frames.

#include "CrossPlatform/GestureLibrary/FingerRejector.h"

namespace gesture {

class SpuriousFingersFingerRejector : public FingerRejector {
public:
    explicit SpuriousFingersFingerRejector(GestureEngineImpl* engine) : FingerRejector(engine) {}
    void TagRejectedFingers(const TouchFramePtr& frame) override;
};

} // namespace gesture
