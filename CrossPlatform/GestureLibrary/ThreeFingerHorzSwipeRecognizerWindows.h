#pragma once
// The three-finger horizontal swipe of the Vunel touchpad: not silenced by a
// three-finger drag, and flicks are off while it runs.

#include "CrossPlatform/GestureLibrary/ThreeFingerHorzSwipeRecognizer.h"

namespace gesture {

class ThreeFingerHorzSwipeRecognizerWindows : public ThreeFingerHorzSwipeRecognizer {
public:
    explicit ThreeFingerHorzSwipeRecognizerWindows(GestureEngineImpl* engine);

    bool IsGestureEnabled() const override { return true; }
    bool StartGesture(const TouchFramePtr& frame) override;
    void ReportGesture(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info,
                       eGestureStatus status) override;
};

} // namespace gesture
