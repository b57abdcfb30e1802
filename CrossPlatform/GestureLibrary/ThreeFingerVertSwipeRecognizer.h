/*
 * Supplies the vertical axis, ids and limits to the shared three-finger swipe, which holds the
 * logic.
 */
#pragma once
// The three-finger vertical swipe of the touchpads.

#include "CrossPlatform/GestureLibrary/ThreeFingerSwipeRecognizer.h"

namespace gesture {

class ThreeFingerVertSwipeRecognizer : public ThreeFingerSwipeRecognizer {
public:
    enum ePropertyId : uint32_t {
        // With the default of 0.4, fingers at heights 0.2 and 0.7 span 0.5 and lose their
        // confidence.
        THREE_FINGER_VERT_SWIPE_MAXIMUM_VERTICAL_SPAN = 650,
        THREE_FINGER_VERT_SWIPE_MINIMUM_TRACKING_TIME = 651,
    };
    // Passed down to the N-finger swipe as its id base. The two ids above are separate from it and
    // are named directly in the rules.
    static constexpr int kPropertyIdBase = 600;
    static constexpr PropertySpec kProperties[] = {
        {THREE_FINGER_VERT_SWIPE_MAXIMUM_VERTICAL_SPAN, "THREE_FINGER_VERT_SWIPE_MAXIMUM_VERTICAL_SPAN", PropertyReal,
         0.4, 0.0, 1.0, false, true,
         "Maximum allowed vertical span of all the touch points. If exceeded, confidence will be reset to 0."},
        {THREE_FINGER_VERT_SWIPE_MINIMUM_TRACKING_TIME, "THREE_FINGER_VERT_SWIPE_MINIMUM_TRACKING_TIME",
         PropertyInteger, 50, 0, 1000, false, true, "Minimum tracking time before gesture can be started."},
    };
    // Has to follow kProperties, which it refers to. Being static, it outlives the recognizers
    // that keep a reference to it.
    static constexpr ThreeFingerSwipeRules kRules = {
        "ThreeFingerVertSwipeRecognizer", Gesture3FingerVerticalSwipe, kPropertyIdBase,
        THREE_FINGER_VERT_SWIPE_MAXIMUM_VERTICAL_SPAN, THREE_FINGER_VERT_SWIPE_MINIMUM_TRACKING_TIME, kProperties};

    explicit ThreeFingerVertSwipeRecognizer(GestureEngineImpl* engine)
        : ThreeFingerSwipeRecognizer(engine, kVerticalSwipeAxis, kRules) {}
};

} // namespace gesture
