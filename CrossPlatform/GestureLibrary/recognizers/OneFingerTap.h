/*
 * Publishes the limits of a one-finger tap, which is registered under the gesture id
 * GestureTapClick, through the base constructor.
 */
#pragma once
// Stand-in for OneFingerTap (gesture GestureTapClick): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class OneFingerTap : public StandInRecognizer {
public:
    // By default a tap lasts between 22 and 250 ms. Two of the waiting times treat 0 as off,
    // according to their descriptions: the reporting delay starts at 0, while the wait for
    // lift-off starts at 200 ms. Integer rows store their limits as double and are cast to int at
    // registration, so a fraction entered here would be cut off.
    static constexpr RecognizerProperty kProperties[] = {
        {900, "ONEFINGERTAP_MINIMUM_TIME", PropertyInteger, 22, 0, 1000, false, "Minimum duration of a one finger tap, in milliseconds."},
        {901, "ONEFINGERTAP_MAXIMUM_TIME", PropertyInteger, 250, 0, 1000, false, "Maximum duration of a one finger tap, in milliseconds."},
        {902, "ONEFINGERTAP_MAXIMUM_DISTANCE", PropertyReal, 0.05, 0, 1, false, "Maximum distance above which we will discard a tap."},
        {903, "ONEFINGERTAP_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the one finger tap gesture."},
        {904, "ONEFINGERTAP_CONFIDENCE", PropertyReal, 0, 0, 0.2, true, "Tap gesture confidence value."},
        {905, "ONEFINGERTAP_THICKNESS", PropertyReal, 7.0, 0, 100, false, "One finger tap finger thickness."},
        {906, "ONEFINGERTAP_TIME_BEFORE_REPORTING", PropertyInteger, 0, 0, 1000, true, "If not 0, time to wait with finger up before reporting a tap."},
        {907, "ONEFINGERTAP_SWALLOW_TIME_BEFORE_LIFTOFF", PropertyInteger, 200, 0, 1000, false, "If not 0, time to wait before fingers should be lifted."},
        {908, "ONEFINGERTAP_MIN_TRACKING_TIME", PropertyInteger, 0, 0, 1000, false, "Minimum time with 0 fingers before tap, in milliseconds."},
    };

    // Base and name part keep their defaults, so ids 900 to 908 are registered as written.
    explicit OneFingerTap(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"OneFingerTap", GestureTapClick, kProperties}, GestureTapClick) {}
};

} // namespace gesture
