#pragma once
// The four-finger vertical swipe of the Doltra touchpad: with extra fingers allowed
// it may start with five fingers, and such a swipe ends when one finger is left.

#include "CrossPlatform/GestureLibrary/FourFingerVertSwipeRecognizer.h"

namespace gesture {

class FourFingerVertSwipeRecognizerTouchPad : public FourFingerVertSwipeRecognizer {
public:
    explicit FourFingerVertSwipeRecognizerTouchPad(GestureEngineImpl* engine)
        : FourFingerVertSwipeRecognizer(engine) {}

    bool StartGesture(const TouchFramePtr& frame) override {
        return StartRememberingFiveFingers(frame, "FourFingerVertSwipeRecognizerTouchPad");
    }
    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override {
        ProcessEndingFiveFingerSwipe(frame, info, "FourFingerVertSwipeRecognizerTouchPad");
    }
};

} // namespace gesture
