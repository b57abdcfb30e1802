/*
 * Declares the two-finger double tap for mice that also restrict where the fingers lie and what
 * happens around the taps. The class is layered: TwoFingerDoubleTapMouse supplies the tap machine,
 * the DoubleTapMouseWindows template wraps steps around it, and this class supplies the finger
 * filters and the constants those steps read.
 */
#pragma once
// The two-finger double tap of the Kesho and Quibor touch mice: as the
// one-finger one, and the two fingers must also lie close enough vertically.

#include "CrossPlatform/GestureLibrary/DoubleTapMouseWindows.h"
#include "CrossPlatform/GestureLibrary/TwoFingerDoubleTapMouse.h"

namespace gesture {

// The class passes itself to its own base template, which lets the template use the public
// constants below without virtual calls. Renaming or hiding one of them would break that contract.
class TwoFingerDoubleTapMouseWindows : public DoubleTapMouseWindows<TwoFingerDoubleTapMouseWindows, TwoFingerDoubleTapMouse> {
public:
    // These ids start beyond the inherited 1200 to 1207, so both sets can be registered for the
    // same gesture.
    enum eOwnPropertyId : uint32_t {
        TWO_FINGER_DOUBLETAP_MAXIMUM_VERTICAL_DISTANCE = 1230,
        TWO_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM = 1231,
        TWO_FINGER_DOUBLETAP_REQUIRES_LIFTOFF = 1232,
        TWO_FINGER_DOUBLETAP_MOTION_FILTER_AMOUNT = 1233,
        TWO_FINGER_DOUBLETAP_MOTION_FILTER_DURATION = 1234,
        TWO_FINGER_DOUBLETAP_MOUSE_FILTER = 1235,
        TWO_FINGER_DOUBLETAP_NOACTIVITY_DURATION = 1236,
    };
    // The separate name keeps the inherited kProperties visible beside this table. The vertical
    // limit is a fraction, 10.0 / 67 or about 0.149, while the area height is an integer in sensor
    // units, so the two can't be compared directly. The liftoff and mouse-filter switches both
    // start at 0, that is, off.
    static constexpr PropertySpec kOwnProperties[] = {
        {TWO_FINGER_DOUBLETAP_MAXIMUM_VERTICAL_DISTANCE, "TWO_FINGER_DOUBLETAP_MAXIMUM_VERTICAL_DISTANCE", PropertyReal,
         10.0 / 67, 0.0, 1.0, false, true, "Maximum vertical distance between the 2 touch points."},
        {TWO_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM, "TWO_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM", PropertyInteger,
         753, 0, 1353, true, false, "Height of tap area, in sensor units from the bottom."},
        {TWO_FINGER_DOUBLETAP_REQUIRES_LIFTOFF, "TWO_FINGER_DOUBLETAP_REQUIRES_LIFTOFF", PropertyBoolean, 0, 0, 1, false,
         true,
         "When set to true, forces the two finger double tap gesture to exit current sequence and wait for a while."},
        {TWO_FINGER_DOUBLETAP_MOTION_FILTER_AMOUNT, "TWO_FINGER_DOUBLETAP_MOTION_FILTER_AMOUNT", PropertyReal, 4.0, 1.0,
         100.0, false, true, "Maximum length of mouse motion vector that is not considered movement."},
        {TWO_FINGER_DOUBLETAP_MOTION_FILTER_DURATION, "TWO_FINGER_DOUBLETAP_MOTION_FILTER_DURATION", PropertyInteger, 100,
         0, 10000, false, true,
         "If there is mouse movement during the duration specified by this property, activates the motion filter."},
        {TWO_FINGER_DOUBLETAP_MOUSE_FILTER, "TWO_FINGER_DOUBLETAP_MOUSE_FILTER", PropertyBoolean, 0, 0, 1, true, true,
         "Filters out 2 F double taps (mouse motion)."},
        {TWO_FINGER_DOUBLETAP_NOACTIVITY_DURATION, "TWO_FINGER_DOUBLETAP_NOACTIVITY_DURATION", PropertyInteger, 300, 0,
         10000, false, true, "Ensures there a pause of at least this time in ms before starting a double tap."},
    };

    explicit TwoFingerDoubleTapMouseWindows(GestureEngineImpl* engine);

    // What the steps around the double-tap machine read.
    static constexpr uint32_t kRequiresLiftOff = TWO_FINGER_DOUBLETAP_REQUIRES_LIFTOFF;
    // This holds a property id, not a duration: the value 1236 has to be looked up in the engine
    // to get the 300 ms default.
    static constexpr uint32_t kNoActivityDuration = TWO_FINGER_DOUBLETAP_NOACTIVITY_DURATION;
    static constexpr uint32_t kMouseFilter = TWO_FINGER_DOUBLETAP_MOUSE_FILTER;
    static constexpr bool kActivityOnlyAfterEmptyFrame = true;
    // True only in the states between idle and waiting for liftoff. In NoGesture there is no
    // sequence to abandon, and in RequiresLiftOff the sequence is already over.
    static bool ClickEndAbandons(eRecognizerState state) { return state != NoGesture && state != RequiresLiftOff; }

    const char* GetRecognizerClassName() const override { return "TwoFingerDoubleTapMouseWindows"; }

protected:
    // Replaces the thick-finger filter of TwoFingerDoubleTapMouse and therefore has to include
    // that test itself.
    TouchFramePtr RejectFingers(const TouchFramePtr& frame) override;
    int AcceptedFingerCount(const TouchFramePtr& frame) override;
};

} // namespace gesture
