/*
 * Holds the tuning table for a four-finger vertical swipe and passes it to the StandInRecognizer
 * constructor, where the registration takes place. For each row the base adds kIdBase to the id,
 * puts kNamePart into the name and description, and registers the result with the engine.
 * Constructing the object is therefore enough to publish the settings. The values have no effect
 * on detection here, because the inherited StartGesture returns false for every frame.
 */
#pragma once
// Stand-in for FourFingerVertSwipeRecognizerTouchPad (gesture Gesture4FingerVerticalSwipe): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

// Adds no state and no overrides. StartGesture, GestureId and IsExclusive are inherited from the
// base.
class FourFingerVertSwipeRecognizerTouchPad : public StandInRecognizer {
public:
    // Ids relative to kIdBase; "%d" or "%s" in names is filled with kNamePart.
    static constexpr uint32_t kIdBase = 1700;
    // This is text, not a number, because the base splices it in as a string and does no printf
    // formatting, even for "%d". "%d_FINGER_SWIPE_GESTURE_ENABLE" becomes
    // "4_FINGER_SWIPE_GESTURE_ENABLE".
    static constexpr const char* kNamePart = "4";
    // Offsets 4 to 22 become ids 1704 to 1722. The id comes from the offset and not from the
    // position in the table, so rows may be reordered but offsets must stay unique. Units differ
    // between the angle rows: the tolerance is in degrees (35 out of 90), while the worst angle is
    // in radians (2.356 is 135 degrees and 6.283 is a full turn).
    static constexpr RecognizerProperty kFamilyProperties[] = {
        {4, "%d_FINGER_SWIPE_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the %d finger vertical swipe gesture."},
        {9, "%d_FINGER_SWIPE_EXTRA_FINGERS", PropertyBoolean, 0, 0, 1, true, "Allows extra fingers on %d finger vertical swipe gesture."},
        {5, "%d_FINGER_VERT_SWIPE_MAX_ONE_FINGER", PropertyReal, 0.01, 0.0, 1.0, false, "maximum distance of one finger motion in the N-finger vertical swipe"},
        {6, "%d_FINGER_VERT_SWIPE_MAX_ONETWO_FINGER", PropertyReal, 0.02, 0.0, 1.0, false, "maximum distance of one or two finger motion in the N-finger vertical swipe"},
        {7, "%d_FINGER_VERT_SWIPE_MAX_ONETWOTHREE_FINGER", PropertyReal, 0.03, 0.0, 1.0, false, "maximum distance of one, two or three finger motion in the N-finger vertical swipe"},
        {8, "%d_FINGER_VERT_SWIPE_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, "%d finger swipe (vertical) confidence."},
        {10, "%d_FINGER_VERT_SWIPE_CONTINUOUS_MODE", PropertyBoolean, 0, 0, 1, true, "%d finger swipe continuous mode."},
        {11, "%d_FINGER_VERT_SWIPE_MINIMUM_SIGNIFICANT_MOTION", PropertyReal, 0.0, 0.0, 1.0, false, "Minimum distance to start increasing the confidence value (%d finger vert swipe)"},
        {12, "%d_FINGER_VERT_SWIPE_MINIMUM_DISTANCE_TO_CHANGE_DIRECTION", PropertyReal, 0.05, 0.0, 1.0, false, "Minimum distance to reverse swipe direction (%d finger vert swipe)"},
        {13, "%d_FINGER_VERT_SWIPE_UP_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the %d finger vertical swipe up gesture."},
        {14, "%d_FINGER_VERT_SWIPE_DOWN_ENABLE", PropertyBoolean, 1, 0, 1, true, "Enables the %d finger vertical swipe down gesture."},
        {15, "%d_FINGER_VERT_SWIPE_MINIMUM_DISTANCE_FOR_ANGLE", PropertyReal, 0.002, 0.0, 1.0, false, "Minimum distance to calculate an angle for %d finger vertical swipe."},
        {16, "%d_FINGER_VERT_SWIPE_ANGLE_TOLERANCE", PropertyReal, 35.0, 0.0, 90.0, false, "Angle tolerance (in degrees) for %d finger vertical swipe"},
        {17, "%d_FINGER_VERT_SWIPE_CONFIDENCE_THRESHOLD", PropertyReal, 0.05, 0.0, 1.0, false, "Confidence threshold for %d finger vertical swipe"},
        {18, "%d_FINGER_VERT_SWIPE_CONFIDENCE_THRESHOLD_BOOST", PropertyReal, 1.0, 0.0, 10.0, false, "Confidence threshold boost (multiplication factor, defaults to 1) for %d finger vertical swipe"},
        {19, "%d_FINGER_VERT_SWIPE_RESET_IF_RESTING", PropertyBoolean, 0, 0, 1, false, "Whether %d finger vertical swipe resets its confidence when all fingers are resting."},
        {20, "%d_FINGER_VERT_SWIPE_MINIMUM_FINGER_DISPLACEMENT", PropertyReal, 0.0, 0.0, 1.0, false, "Minimum accumulated displacement vector length to increase confidence at 100% rate."},
        {21, "%d_FINGER_VERT_SWIPE_STOP_TRACKING_IF_ANY_RESTING", PropertyBoolean, 0, 0, 1, false, "Whether %d finger vertical swipe resets its confidence when any finger is resting during tracking."},
        {22, "%d_FINGER_VERT_WORST_ANGLE_BETWEEN_MOTION_VECTORS", PropertyReal, 2.356194490192345, 0.0, 6.283185307179586, false, "Worst angle between motion vectors to stop increasing confidence for %d F vert swipe"},
    };

    // No separate table of absolute ids is passed, so the base's second registration pass has no
    // rows. The gesture id appears twice, and the argument after the description is the one the
    // base stores and returns from GestureId().
    explicit FourFingerVertSwipeRecognizerTouchPad(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"FourFingerVertSwipeRecognizerTouchPad", Gesture4FingerVerticalSwipe, kFamilyProperties}, Gesture4FingerVerticalSwipe, kIdBase, kNamePart) {}
};

} // namespace gesture
