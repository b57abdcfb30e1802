#pragma once
// A frame bound to no device: scratch space for trackers.

#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

class TouchFrameNoDevice : public TouchFrame {
public:
    using TouchFrame::TouchFrame;

    bool ProcessReport(uint64_t, const uint8_t*, uint32_t) override { return false; }
    TouchFramePtr clone(const std::shared_ptr<Pool>&, uint64_t&) const override { return {}; }
    TouchFramePtr cloneIdentical(const std::shared_ptr<Pool>&) const override { return {}; }
    TouchFramePtr CloneWithoutRestingFingers(const std::shared_ptr<Pool>&) const override { return {}; }
    TouchFramePtr CloneWithoutRejectedFingers(const std::shared_ptr<Pool>&) const override { return {}; }
    uint32_t TimeStampResolution() const override { return 0; }
    uint32_t NumberOfTouchPointsPerReport() const override { return 0; }
    uint32_t GetSamplingPeriod() const override { return 0; }
};

} // namespace gesture
