#pragma once
// Rejects contacts above the tap area of a touch mouse (a height in sensor
// units from the bottom); with rejectAll, one such contact rejects them all.

#include "CrossPlatform/GestureLibrary/FingerRejector.h"

namespace gesture {

class TapAreaMouseFingerRejector : public FingerRejector {
public:
    TapAreaMouseFingerRejector(GestureEngineImpl* engine, bool rejectAll, int tapAreaHeight)
        : FingerRejector(engine), rejectAll(rejectAll), tapAreaHeight(tapAreaHeight) {}
    void TagRejectedFingers(const TouchFramePtr& frame) override;

private:
    bool rejectAll;
    int32_t tapAreaHeight;
};

} // namespace gesture
