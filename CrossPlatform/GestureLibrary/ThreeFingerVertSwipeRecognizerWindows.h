#pragma once
// The three-finger vertical swipe of the Vunel touchpad: not silenced by a
// three-finger drag; flicks are off while it runs unless a property keeps them.

#include "CrossPlatform/GestureLibrary/ThreeFingerVertSwipeRecognizer.h"

namespace gesture {

class ThreeFingerVertSwipeRecognizerWindows : public ThreeFingerVertSwipeRecognizer {
public:
    enum eWindowsPropertyId : uint32_t { THREE_FINGER_VERT_SWIPE_FLICKS_ENABLED = 4000 };
    static constexpr PropertySpec kWindowsProperties[] = {
        {THREE_FINGER_VERT_SWIPE_FLICKS_ENABLED, "THREE_FINGER_VERT_SWIPE_FLICKS_ENABLED", PropertyBoolean, 0, 0, 1,
         false, true, "Enables flicks while performing 3 finger vertical swipe."},
    };

    explicit ThreeFingerVertSwipeRecognizerWindows(GestureEngineImpl* engine);

    bool IsGestureEnabled() const override { return true; }
    bool StartGesture(const TouchFramePtr& frame) override;
    void ReportGesture(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info,
                       eGestureStatus status) override;
};

} // namespace gesture
