#pragma once
// The four-finger vertical swipe of the touchpads.

#include "CrossPlatform/GestureLibrary/FourFingerSwipeRecognizer.h"

namespace gesture {

class FourFingerVertSwipeRecognizer : public FourFingerSwipeRecognizer {
public:
    static constexpr FourFingerSwipeNames kNames = {"FourFingerVertSwipeRecognizer", Gesture4FingerVerticalSwipe, 1700};

    explicit FourFingerVertSwipeRecognizer(GestureEngineImpl* engine)
        : FourFingerSwipeRecognizer(engine, kVerticalSwipeAxis, kNames) {
        CorvTrace2(3, "FourFingerVertSwipeRecognizer::FourFingerVertSwipeRecognizer()\n");
    }
};

} // namespace gesture
