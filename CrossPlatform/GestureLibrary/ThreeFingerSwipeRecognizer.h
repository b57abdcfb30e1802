#pragma once
// What the three-finger swipes add to the N-finger swipe: a maximum vertical
// span of the fingers, a minimum tracking time before the start (counted from
// the last change of the finger count), the other gestures stopped at the
// start, and no swipe at all while the three-finger drag is enabled.

#include "CrossPlatform/GestureLibrary/NFingerSwipeRecognizer.h"

namespace gesture {

struct ThreeFingerSwipeRules {
    const char* className;
    eGestureId gesture;
    int propertyIdBase;
    uint32_t maximumVerticalSpanId;
    uint32_t minimumTrackingTimeId;
    std::span<const PropertySpec> properties;
};

class ThreeFingerSwipeRecognizer : public NFingerSwipeRecognizer {
public:
    // The three-finger drag's switch that silences both three-finger swipes.
    static constexpr uint32_t THREE_FINGER_DRAG_ENABLE = 1100;

    const char* GetClassName() const override { return m_rules.className; }
    eGestureId GestureId() const override { return m_rules.gesture; }
    bool IsGestureEnabled() const override;
    bool StartGesture(const TouchFramePtr& frame) override;
    void ReportGesture(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info,
                       eGestureStatus status) override;

protected:
    ThreeFingerSwipeRecognizer(GestureEngineImpl* engine, const SwipeAxis& axis, const ThreeFingerSwipeRules& rules);

private:
    const ThreeFingerSwipeRules& m_rules;
};

} // namespace gesture
