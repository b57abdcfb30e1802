#pragma once
// Engine of product 4, a touch mouse whose frames span several reports and are
// extrapolated from the last two complete frames.

#include "CrossPlatform/GestureLibrary/MouseGestureEngine.h"

namespace gesture {

class QuiborGestureEngine : public MouseGestureEngine {
public:
    QuiborGestureEngine();
    ~QuiborGestureEngine() override;
    eProductId GetProductId() const override { return ProductQuibor; }
    int MaximumNumberOfTouchPoints() const override { return 5; }

protected:
    bool ProcessIncompleteFrame(TouchFramePtr& frame, bool& extrapolated, uint64_t time) override;
    bool ProcessCompleteFramePreRejection(const TouchFramePtr& frame) override;

private:
    static constexpr uint64_t kReportPeriodMs = 12;
    FrameHistory m_history;
};

} // namespace gesture
