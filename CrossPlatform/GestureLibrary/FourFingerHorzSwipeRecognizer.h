#pragma once
// The four-finger horizontal swipe of the touchpads.

#include "CrossPlatform/GestureLibrary/FourFingerSwipeRecognizer.h"

namespace gesture {

class FourFingerHorzSwipeRecognizer : public FourFingerSwipeRecognizer {
public:
    static constexpr FourFingerSwipeNames kNames = {"FourFingerHorzSwipeRecognizer", Gesture4FingerHorizontalSwipe, 1600};

    explicit FourFingerHorzSwipeRecognizer(GestureEngineImpl* engine)
        : FourFingerSwipeRecognizer(engine, kHorizontalSwipeAxis, kNames) {
        CorvTrace2(3, "FourFingerHorzSwipeRecognizer::FourFingerHorzSwipeRecognizer()\n");
    }
};

} // namespace gesture
