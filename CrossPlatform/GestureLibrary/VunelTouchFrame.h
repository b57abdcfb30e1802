#pragma once
// Frame of the Vunel touchpad: the touchpad report with a report period of 8 ms.

#include "CrossPlatform/GestureLibrary/TouchFrameCRTP.h"
#include "CrossPlatform/GestureLibrary/TouchPadTouchFrameBase.h"

namespace gesture {

class VunelTouchFrame : public TouchFrame_CRTP<VunelTouchFrame, TouchPadTouchFrameBase> {
public:
    VunelTouchFrame(uint64_t& frameCounter, GestureEngineImpl* engine) : TouchFrame_CRTP(frameCounter, engine) {}

    uint32_t GetSamplingPeriod() const override { return 11; }
    uint32_t GetDeviceTimeStampUnit() const override { return 4; }
    uint32_t GetReportPeriod() const override { return 8; }

protected:
    TouchFramePtr CopyForExtrapolation(const std::shared_ptr<Pool>& pool) const override { return Copy(pool); }
};

} // namespace gesture
