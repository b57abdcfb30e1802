/*
 * Declares the recognizer in three parts: a machine struct that only supplies state and event
 * types to the RecognizerMachine template, a table of tunable limits, and the class that holds the
 * running values of a turn. The public overrides are the way in for the engine; behind them sit
 * Dispatch and one handler for each state. Results leave through the GestureInfo argument, while
 * the accumulated angle and direction can also be read through const getters. The angles and
 * limits here are in radians.
 */
#pragma once
// Two fingers turning about their centroid. Tracking builds a confidence from
// finger travel weighted by how much the motion looks like a turn; in progress
// it reports the smoothed average change of the fingers' angle about the
// centroid, with the direction fixed at the start.
//
//   NoGesture --any finger--> TrackingTwoFingerRotate --StartGesture(2 fingers)--> InProgress
//   TrackingTwoFingerRotate --0 fingers, 1 after other than 1, 2 after >2, >2--> NoGesture
//   InProgress --1 finger--> TrackingTwoFingerRotate   (gestureStopped, still a candidate)
//   InProgress --0 fingers--> NoGesture                (gestureStopped)

#include <cstdint>
#include <vector>

#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/LowPassFilter.h"
#include "CrossPlatform/GestureLibrary/MotionVectorTracker.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

// The states and events of TwoFingerRotateRecognizer's machine.
struct TwoFingerRotateRecognizerMachine {
    static constexpr const char* kName = "TwoFingerRotateRecognizer";
    enum eRecognizerState : uint32_t { NoGesture = 0, TrackingTwoFingerRotate = 1, InProgress = 2 };
    enum eEvent : uint32_t { FrameEvent, StartEvent, ResumeEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

class TwoFingerRotateRecognizer : public RecognizerMachine<TwoFingerRotateRecognizerMachine> {
public:
    // Properties are read from the engine by bare id, so a new id must not clash with one used by
    // another recognizer. The table below ties its entries to these ids by value and not by
    // position: ROTATE_CONFIDENCE is fourth here but ninth there.
    enum ePropertyId : uint32_t {
        ROTATE_GESTURE_LOCKED = 205,
        // The default of 0.005 radians is about 0.29 degrees.
        ROTATE_FILTERED_OUT_ANGLE = 207,
        ROTATE_GESTURE_ENABLE = 209,
        ROTATE_CONFIDENCE = 210,
        ROTATE_CONFIDENCE_VECTORS = 211,
        ROTATE_CONFIDENCE_RADIUS_DISPLACEMENT_ANGLE = 213,
        ROTATE_SINGLE_FINGER_DISTANCE = 214,
        ROTATE_CONFIDENCE_THRESHOLD_VALUE = 215,
        ROTATE_CONFIDENCE_THRESHOLD_FACTOR = 216,
        ROTATE_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE = 217,
        // The default of 1.3962634 radians is 80 degrees, measured from the perpendicular to the
        // radius. Only displacements within 10 degrees of the radius line itself fall outside it.
        ROTATE_MAXIMUM_DEVIATION_ANGLE = 218,
    };
    // The maximum of the deviation angle reads 90 although its value is in radians.
    static constexpr PropertySpec kProperties[] = {
        {ROTATE_GESTURE_LOCKED, "ROTATE_GESTURE_LOCKED", PropertyBoolean, 1, 0, 1, false, true,
         "Whether the rotate gesture is exclusive."},
        {ROTATE_FILTERED_OUT_ANGLE, "ROTATE_FILTERED_OUT_ANGLE", PropertyReal, 0.005, 0.0, 3.141592653589793, false,
         true, "Minimum meaningful rotation angle in radians. Below this value we think it is noise/jitter."},
        {ROTATE_GESTURE_ENABLE, "ROTATE_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, true,
         "Enables the rotate gesture."},
        {ROTATE_SINGLE_FINGER_DISTANCE, "ROTATE_SINGLE_FINGER_DISTANCE", PropertyReal, 0.01, 0.0, 1.0, false, true,
         "Max expected single finger travel before second finger arives."},
        {ROTATE_CONFIDENCE_THRESHOLD_VALUE, "ROTATE_CONFIDENCE_THRESHOLD_VALUE", PropertyReal, 0.01, 0.0, 100.0, false,
         true, "Min required distance before rotate gesture can be detected."},
        {ROTATE_CONFIDENCE_THRESHOLD_FACTOR, "ROTATE_CONFIDENCE_THRESHOLD_FACTOR", PropertyReal, 1.2, 0.0, 100.0,
         false, true, "Factor to override another gesture"},
        {ROTATE_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE, "ROTATE_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE", PropertyReal,
         0.0007083333333333334, 0.0, 1.0, false, true,
         "Minimum distance to perform angle calculations between displacement vectors."},
        {ROTATE_MAXIMUM_DEVIATION_ANGLE, "ROTATE_MAXIMUM_DEVIATION_ANGLE", PropertyReal, 1.3962634015954636, 0.0, 90.0,
         false, true,
         "Maximum deviation angle between displacement vectors and line that is perpendicular to radius vector."},
        {ROTATE_CONFIDENCE, "ROTATE_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, true,
         "Rotate gesture confidence."},
        {ROTATE_CONFIDENCE_VECTORS, "ROTATE_CONFIDENCE_VECTORS", PropertyReal, 0.0, 0.0, 1.0, true, true,
         "Rotate gesture confidence (angle between vectors)."},
        {ROTATE_CONFIDENCE_RADIUS_DISPLACEMENT_ANGLE, "ROTATE_CONFIDENCE_RADIUS_DISPLACEMENT_ANGLE", PropertyReal, 0.0,
         0.0, 1.0, true, true, "Rotate gesture confidence (angle between radius and displacement)."},
    };

    explicit TwoFingerRotateRecognizer(GestureEngineImpl* engine);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    void Resume(const TouchFramePtr& frame) override;
    bool StartGesture(const TouchFramePtr& frame) override;
    eGestureId GestureId() const override { return GestureRotate; }
    bool IsExclusive(std::vector<eGestureId>& allowed) override;

    double AccumulatedAngle() const { return m_accumulatedAngle; }
    eGestureDirection Direction() const { return m_direction; }

private:
    // The Context travels by non-const reference, so a handler can hand results back to the
    // override that built it.
    void Dispatch(eEvent event, Context& context);
    void HandleNoGesture(eEvent event, Context& context);
    void HandleTracking(eEvent event, Context& context);
    void HandleInProgress(eEvent event, Context& context);
    // Takes no event because it serves ResumeEvent alone, whichever state the machine is in.
    void CommonResume(Context& context);

    void SetConfidence(double confidence);
    void StartTracking();
    double RotateStartFactor(const TouchFramePtr& frame);
    void UpdateAngles(const TouchFramePtr& frame);
    void Report(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status);

    MotionVectorTracker m_motionTracker;
    // A raw pointer that does not keep its frame alive, so it may be dereferenced only while
    // something else still holds that frame. Null means no reference has been set.
    const TouchFrame* m_motionReference = nullptr;
    // The values from here down carry over from frame to frame. Code that begins a new turn has to
    // put them back, or the old turn leaks into the new one.
    double m_accumulatedAngle = 0.0;
    double m_lastDeltaAngle = 0.0;
    double m_singleFingerTravel = 0.0;
    double m_keptFactor = 0.0;
    // Stays directionNone until a turn has been given a direction.
    eGestureDirection m_direction = directionNone;
    // Keeps earlier samples, so angles of a finished turn would blend into the next one unless the
    // filter is cleared in between.
    LowPassFilter<double, 4, Identity<double>, WeightIncreasing> m_angleFilter;
};

} // namespace gesture
