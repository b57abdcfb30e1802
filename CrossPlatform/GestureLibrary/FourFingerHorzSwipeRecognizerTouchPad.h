#pragma once
// The four-finger horizontal swipe of the Doltra touchpad: with extra fingers allowed
// it may start with five fingers, and such a swipe ends when one finger is left.

#include "CrossPlatform/GestureLibrary/FourFingerHorzSwipeRecognizer.h"

namespace gesture {

class FourFingerHorzSwipeRecognizerTouchPad : public FourFingerHorzSwipeRecognizer {
public:
    explicit FourFingerHorzSwipeRecognizerTouchPad(GestureEngineImpl* engine)
        : FourFingerHorzSwipeRecognizer(engine) {}

    bool StartGesture(const TouchFramePtr& frame) override {
        return StartRememberingFiveFingers(frame, "FourFingerHorzSwipeRecognizerTouchPad");
    }
    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override {
        ProcessEndingFiveFingerSwipe(frame, info, "FourFingerHorzSwipeRecognizerTouchPad");
    }
};

} // namespace gesture
