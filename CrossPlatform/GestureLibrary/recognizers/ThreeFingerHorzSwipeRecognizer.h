/*
 * Publishes the settings of a three-finger horizontal swipe from two tables. The family table
 * holds offsets and name templates, which the base completes with kIdBase and kNamePart. The other
 * table holds absolute ids and finished names. The base registers the family rows first and then
 * the absolute ones.
 */
#pragma once
// Stand-in for ThreeFingerHorzSwipeRecognizer (gesture Gesture3FingerHorizontalSwipe): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class ThreeFingerHorzSwipeRecognizer : public StandInRecognizer {
public:
    // These ids lie in the same number range as the family rows: a family offset of 50 would also
    // give 550. Keep new offsets clear of 50 and 51.
    static constexpr RecognizerProperty kProperties[] = {
        {550, "THREE_FINGER_HORZ_SWIPE_MAXIMUM_VERTICAL_SPAN", PropertyReal, 0.4, 0.0, 1.0, false, "Maximum allowed vertical span of all the touch points. If exceeded, confidence will be reset to 0."},
        {551, "THREE_FINGER_HORZ_SWIPE_MINIMUM_TRACKING_TIME", PropertyInteger, 50, 0, 1000, false, "Minimum tracking time before gesture can be started."},
    };
    // Ids relative to kIdBase; "%d" or "%s" in names is filled with kNamePart.
    static constexpr uint32_t kIdBase = 500;
    // Inserted as text, so "%d_FINGER_HORZ_SWIPE_MODE" becomes "3_FINGER_HORZ_SWIPE_MODE".
    static constexpr const char* kNamePart = "3";
    // Offsets 4 to 18 become ids 504 to 518. The angle tolerance is in degrees, but the worst
    // angle between motion vectors is in radians, where 2.356 is 135 degrees. The "100% rate" in
    // one description is left alone, because the characters after the percent sign do not form a
    // "%d" or "%s" marker.
    static constexpr RecognizerProperty kFamilyProperties[] = {
        {4, "%d_FINGER_HORZ_SWIPE_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the %d finger horizontal swipe gesture."},
        {9, "%d_FINGER_HORZ_SWIPE_EXTRA_FINGERS", PropertyBoolean, 0, 0, 1, true, "Allows extra fingers on %d finger horizontal swipe gesture."},
        {5, "%d_FINGER_HORZ_SWIPE_MAX_ONE_FINGER", PropertyReal, 0.01, 0.0, 1.0, false, "Maximum distance of one finger motion in %d finger horiz swipe"},
        {6, "%d_FINGER_HORZ_SWIPE_MAX_ONETWO_FINGER", PropertyReal, 0.02, 0.0, 1.0, false, "Maximum distance of one or two finger motion in %d finger horiz swipe"},
        {7, "%d_FINGER_HORZ_SWIPE_MAX_ONETWOTHREE_FINGER", PropertyReal, 0.03, 0.0, 1.0, false, "Maximum distance of one or two or three finger motion in %d finger horiz swipe"},
        {8, "%d_FINGER_HORZ_SWIPE_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, "%d finger swipe (horizontal) confidence."},
        {10, "%d_FINGER_HORZ_SWIPE_MINIMUM_SIGNIFICANT_MOTION", PropertyReal, 0.0, 0.0, 1.0, false, "Minimum distance to start increasing the confidence value (%d finger horz swipe)"},
        {11, "%d_FINGER_HORZ_SWIPE_MINIMUM_DISTANCE_FOR_ANGLE", PropertyReal, 0.002, 0.0, 1.0, false, "Minimum distance to calculate an angle for %d finger horizontal swipe."},
        {12, "%d_FINGER_HORZ_SWIPE_ANGLE_TOLERANCE", PropertyReal, 35.0, 0.0, 90.0, false, "Angle tolerance (in degrees) for %d finger horizontal swipe"},
        {13, "%d_FINGER_HORZ_SWIPE_CONFIDENCE_THRESHOLD", PropertyReal, 0.02, 0.0, 1.0, false, "Confidence threshold for %d finger horizontal swipe"},
        {14, "%d_FINGER_HORZ_SWIPE_CONFIDENCE_THRESHOLD_BOOST", PropertyReal, 1.0, 0.0, 10.0, false, "Confidence threshold boost (multiplication factor, defaults to 1) for %d finger horizontal swipe"},
        {15, "%d_FINGER_HORZ_SWIPE_RESET_IF_RESTING", PropertyBoolean, 0, 0, 1, false, "Whether %d finger horizontal swipe resets its confidence when all fingers are resting."},
        {16, "%d_FINGER_HORZ_SWIPE_MODE", PropertyBoolean, 0, 0, 1, false, "%d finger horizontal swipe mode."},
        {17, "%d_FINGER_HORZ_SWIPE_MINIMUM_FINGER_DISPLACEMENT", PropertyReal, 0.0, 0.0, 1.0, false, "Minimum accumulated displacement vector length to increase confidence at 100% rate."},
        {18, "%d_FINGER_HORZ_WORST_ANGLE_BETWEEN_MOTION_VECTORS", PropertyReal, 2.356194490192345, 0.0, 6.283185307179586, false, "Worst angle between motion vectors to stop increasing confidence for %d F horz swipe"},
    };

    // The family table travels inside the description and gets kIdBase, while kProperties goes
    // last and gets 0. Exchanging them would register 550 as 1050 and offset 4 as plain id 4.
    explicit ThreeFingerHorzSwipeRecognizer(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"ThreeFingerHorzSwipeRecognizer", Gesture3FingerHorizontalSwipe, kFamilyProperties}, Gesture3FingerHorizontalSwipe, kIdBase, kNamePart, kProperties) {}
};

} // namespace gesture
