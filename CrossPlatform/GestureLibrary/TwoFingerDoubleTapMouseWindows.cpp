/*
 * Filters fingers for the two-finger double tap of a touch mouse by tap area, thickness and
 * vertical spacing. RejectFingers() applies all three tests, while AcceptedFingerCount() applies
 * the tap area alone.
 */
#include "CrossPlatform/GestureLibrary/TwoFingerDoubleTapMouseWindows.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/MouseDoubleTapSpacingFingerRejector.h"
#include "CrossPlatform/GestureLibrary/MouseThickFingerFingerRejector.h"
#include "CrossPlatform/GestureLibrary/TapAreaMouseFingerRejector.h"

namespace gesture {

TwoFingerDoubleTapMouseWindows::TwoFingerDoubleTapMouseWindows(GestureEngineImpl* engine)
    : DoubleTapMouseWindows(engine) {
    CorvTrace2(3, "TwoFingerDoubleTapMouseWindows::TwoFingerDoubleTapMouseWindows()\n");
    // The table adds to the settings that the TwoFingerDoubleTap constructor has already
    // registered for this gesture.
    RegisterProperties(engine, Gesture2FingerDoubleTap, kOwnProperties);
}

TouchFramePtr TwoFingerDoubleTapMouseWindows::RejectFingers(const TouchFramePtr& frame) {
    // Both limits are read on each call, so a changed property applies from the next call.
    TapAreaMouseFingerRejector area(Engine(), true, Engine()->GetProperty<int>(TWO_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM));
    MouseThickFingerFingerRejector thick(Engine());
    MouseDoubleTapSpacingFingerRejector spacing(Engine(),
                                                Engine()->GetProperty<double>(TWO_FINGER_DOUBLETAP_MAXIMUM_VERTICAL_DISTANCE));
    return CloneWithoutTagged(frame, {&area, &thick, &spacing});
}

int TwoFingerDoubleTapMouseWindows::AcceptedFingerCount(const TouchFramePtr& frame) {
    // The flag is false here but true in RejectFingers(), where one finger beyond the area drops
    // them all.
    TapAreaMouseFingerRejector area(Engine(), false, Engine()->GetProperty<int>(TWO_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM));
    const TouchFramePtr inside = CloneWithoutTagged(frame, {&area});
    // A null clone counts as no fingers, but frame itself must not be null, since its number is
    // read for the trace.
    const int accepted = inside ? inside->PointCount() : 0;
    CorvTrace2(3, "TwoFingerDoubleTapMouseWindows: accepted finger count for frame: %d is: %d\n",
               static_cast<int>(frame->FrameNumber()), accepted);
    return accepted;
}

} // namespace gesture
