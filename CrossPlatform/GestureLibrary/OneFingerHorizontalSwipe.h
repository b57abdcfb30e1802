#pragma once
// One-finger horizontal swipe of the touch mouse: the one-finger pan scroll
// under its own gesture id, names and ids, set to swipe horizontally only.
// Flicks go off when it starts and on again with its next report.

#include "CrossPlatform/GestureLibrary/OneFingerPanScroll.h"

namespace gesture {

class OneFingerHorizontalSwipe : public OneFingerPanScroll {
public:
    static constexpr uint32_t kIdBase = 3320;
    static constexpr const char* kNameWord = "HORIZONTAL_SWIPE";

    explicit OneFingerHorizontalSwipe(GestureEngineImpl* engine);

    eGestureId GestureId() const override { return Gesture1FingerHorizontalSwipe; }
    bool StartGesture(const TouchFramePtr& frame) override;
    void ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status) override;
};

} // namespace gesture
