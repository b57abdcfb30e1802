#pragma once
// Frame of the Doltra touchpad: the touchpad report with a report period of 11 ms.

#include "CrossPlatform/GestureLibrary/TouchFrameCRTP.h"
#include "CrossPlatform/GestureLibrary/TouchPadTouchFrameBase.h"

namespace gesture {

class DoltraTouchFrame : public TouchFrame_CRTP<DoltraTouchFrame, TouchPadTouchFrameBase> {
public:
    DoltraTouchFrame(uint64_t& frameCounter, GestureEngineImpl* engine) : TouchFrame_CRTP(frameCounter, engine) {}

    uint32_t GetSamplingPeriod() const override { return 11; }
    uint32_t GetDeviceTimeStampUnit() const override { return 4; }
    uint32_t GetReportPeriod() const override { return 11; }

protected:
    TouchFramePtr CopyForExtrapolation(const std::shared_ptr<Pool>& pool) const override { return Copy(pool); }
};

} // namespace gesture
