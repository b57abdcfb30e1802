#pragma once
// What the four-finger swipes add to the N-finger swipe: flicks are off while
// the swipe runs and the other gestures are stopped at its start. With extra
// fingers allowed, the touchpad variants may start with five fingers; such a
// swipe ends as soon as one finger is left.

#include "CrossPlatform/GestureLibrary/NFingerSwipeRecognizer.h"

namespace gesture {

struct FourFingerSwipeNames {
    const char* className;
    eGestureId gesture;
    int propertyIdBase;
};

class FourFingerSwipeRecognizer : public NFingerSwipeRecognizer {
public:
    const char* GetClassName() const override { return m_names.className; }
    eGestureId GestureId() const override { return m_names.gesture; }
    bool IsGestureEnabled() const override { return true; }
    bool StartGesture(const TouchFramePtr& frame) override;
    void ReportGesture(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info,
                       eGestureStatus status) override;

protected:
    FourFingerSwipeRecognizer(GestureEngineImpl* engine, const SwipeAxis& axis, const FourFingerSwipeNames& names);

    // The touchpad variants' rule: a start with five fingers ends the swipe at one finger.
    bool StartRememberingFiveFingers(const TouchFramePtr& frame, const char* variantName);
    void ProcessEndingFiveFingerSwipe(const TouchFramePtr& frame, GestureInfo& info, const char* variantName);
    bool StartedWithFive() const { return m_startedWithFive; }

private:
    const FourFingerSwipeNames& m_names;
    bool m_startedWithFive = false;
};

} // namespace gesture
