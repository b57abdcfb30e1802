#pragma once
// Four or five fingers spreading apart or pinching together. The measure is
// the average distance of the fingers from the thumb (the finger farthest from
// its nearest neighbour). Tracking weighs finger travel by how radially the
// fingers move and how evenly the two fingers bounding the widest angle move;
// in progress the smoothed, scaled change of the average distance is reported
// as progress, and the direction flips once the motion has clearly turned.
//
//   GESTURE_STATE_NONE --any finger--> GESTURE_STATE_TRACKING_4F_SPREAD_PINCH
//   TRACKING --StartGesture (same total finger count as before)--> GESTURE_STATE_4F_SPREAD_PINCH_INPROGRESS
//   TRACKING --0 fingers, or 1 after 2 or more--> GESTURE_STATE_NONE
//   INPROGRESS --1 finger--> INPROGRESS (gesturePaused)
//   INPROGRESS --0 fingers--> GESTURE_STATE_NONE (gestureStopped)

#include <cstdint>
#include <map>
#include <vector>

#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/LowPassFilter.h"
#include "CrossPlatform/GestureLibrary/MotionVectorTracker.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

// The states and events of FourFingerSpreadPinchRecognizer's machine.
struct FourFingerSpreadPinchRecognizerMachine {
    static constexpr const char* kName = "FourFingerSpreadPinchRecognizer";
    enum eRecognizerState : uint32_t {
        GESTURE_STATE_NONE = 0,
        GESTURE_STATE_TRACKING_4F_SPREAD_PINCH = 1,
        GESTURE_STATE_4F_SPREAD_PINCH_INPROGRESS = 2,
    };
    enum eEvent : uint32_t { FrameEvent, StartEvent, ResumeEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

class FourFingerSpreadPinchRecognizer : public RecognizerMachine<FourFingerSpreadPinchRecognizerMachine> {
public:
    enum ePropertyId : uint32_t {
        FOUR_FINGER_SPREAD_PINCH_GESTURE_ENABLE = 2001,
        FOUR_FINGER_PINCH_SPREAD_MAX_ONE_FINGER = 2002,
        FOUR_FINGER_PINCH_SPREAD_MAX_ONETWO_FINGER = 2003,
        FOUR_FINGER_PINCH_SPREAD_MAX_ONETWOTHREE_FINGER = 2004,
        FOUR_FINGER_PINCH_SPREAD_CONFIDENCE = 2005,
        FOUR_FINGER_PINCH_SPREAD_MAX_ONETWOTHREEFOUR_FINGER = 2006,
        FOUR_FINGER_SPREAD_PINCH_MINIMUM_TO_MAXIMUM_MOTION_RATION = 2007,
        FOUR_FINGER_SPREAD_MINIMUM_DISTANCE_FOR_ANGLE_CALCULATIONS = 2008,
        FOUR_FINGER_SPREAD_PINCH_ACCUMULATED_DIST = 2009,
    };
    static constexpr PropertySpec kProperties[] = {
        {FOUR_FINGER_SPREAD_PINCH_GESTURE_ENABLE, "FOUR_FINGER_SPREAD_PINCH_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1,
         false, true, "Enables the four finger spread pinch gesture. "},
        {FOUR_FINGER_PINCH_SPREAD_MAX_ONE_FINGER, "4_FINGER_PINCH_SPREAD_MAX_ONE_FINGER", PropertyReal, 0.01, 0.0, 1.0,
         false, true, "Maximum distance of one finger motion in 4-5 finger pinch"},
        {FOUR_FINGER_PINCH_SPREAD_MAX_ONETWO_FINGER, "4_FINGER_PINCH_SPREAD_MAX_ONETWO_FINGER", PropertyReal, 0.02,
         0.0, 1.0, false, true, "Maximum distance of one or two finger motion in 4-5 finger pinch"},
        {FOUR_FINGER_PINCH_SPREAD_MAX_ONETWOTHREE_FINGER, "4_FINGER_PINCH_SPREAD_MAX_ONETWOTHREE_FINGER", PropertyReal,
         0.03, 0.0, 1.0, false, true, "Maximum distance of one, two or three finger motion in 4-5 finger pinch"},
        {FOUR_FINGER_PINCH_SPREAD_MAX_ONETWOTHREEFOUR_FINGER, "4_FINGER_PINCH_SPREAD_MAX_ONETWOTHREEFOUR_FINGER",
         PropertyReal, 0.06, 0.0, 1.0, false, true,
         "Maximum distance of one, two, three or four finger motion in 4-5 finger pinch"},
        {FOUR_FINGER_PINCH_SPREAD_CONFIDENCE, "4_FINGER_PINCH_SPREAD_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true,
         true, "4 finger spread / pinch confidence."},
        {FOUR_FINGER_SPREAD_PINCH_MINIMUM_TO_MAXIMUM_MOTION_RATION,
         "FOUR_FINGER_SPREAD_PINCH_MINIMUM_TO_MAXIMUM_MOTION_RATION", PropertyReal, 0.6, 0.0, 10.0, false, true,
         "4 finger spread / pinch, minimum to maximum finger motion ratio to increase confidence at nominal rate."},
        {FOUR_FINGER_SPREAD_MINIMUM_DISTANCE_FOR_ANGLE_CALCULATIONS,
         "FOUR_FINGER_SPREAD_MINIMUM_DISTANCE_FOR_ANGLE_CALCULATIONS", PropertyReal, 0.0008333333333333334, 0.0, 1.0,
         false, true,
         "4 finger spread / pinch, minimum displacement vector length of any touch point in order to perform angle "
         "calculations"},
        {FOUR_FINGER_SPREAD_PINCH_ACCUMULATED_DIST, "FOUR_FINGER_SPREAD_PINCH_ACCUMULATED_DIST", PropertyReal, 0.0, 0.0,
         1.0, true, true, "4 finger spread / pinch, accumulated distance"},
    };

    explicit FourFingerSpreadPinchRecognizer(GestureEngineImpl* engine);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    void Resume(const TouchFramePtr& frame) override;
    bool StartGesture(const TouchFramePtr& frame) override;
    eGestureId GestureId() const override { return Gesture4FingerSpreadPinch; }
    bool IsExclusive(std::vector<eGestureId>& allowed) override;

    int DirectionIndicator() const { return m_directionIndicator; }
    eGestureDirection Direction() const { return m_direction; }
    double Offset() const { return m_offset; }
    // Mean distance of the points from the thumb, not yet divided by 1.5.
    static double AverageDistanceFromThumb(const TouchFrame& frame);
    // How evenly the two fingers bounding the widest angle travelled since the
    // finger map was set up: 0 while the map is (re)built, 1.0 at or above the
    // minimum ratio, in proportion below it.
    double MotionRatioFactor(const TouchFramePtr& frame, int idA, int idB);

private:
    void Dispatch(eEvent event, Context& context);
    void HandleNone(eEvent event, Context& context);
    void HandleTracking(eEvent event, Context& context);
    void HandleInProgress(eEvent event, Context& context);

    template <class Measure>
    void WithRejectedFingers(const TouchFramePtr& frame, Measure measure);
    void TrackFrame(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info);
    void ContinueGesture(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info);
    double AngleWeight(const TouchFramePtr& angleFrame, const TouchFramePtr& current);
    double OffsetForAddedOrRemovedFingers(const TouchFramePtr& current, const TouchFramePtr& previous);
    double AverageDistance(const TouchFramePtr& frame) const;
    void StepIndicator(int step);

    void SetConfidence(double confidence);
    void StartTracking();
    void Report(const TouchFramePtr& current, GestureInfo& info, eGestureStatus status);

    eGestureDirection m_direction = directionNone;
    double m_accumulatedDistanceChange = 0.0;
    double m_accumulatedTravel = 0.0;
    double m_progress = 0.0;
    double m_lastProgress = 0.0;
    double m_offset = 0.0;
    LowPassFilter<double, 4, Identity<double>, WeightConstant> m_progressFilter;
    int m_directionIndicator = 0;
    double m_baseDistance = 0.0;
    std::map<int, TouchPoint> m_fingerMap;
    MotionVectorTracker m_motionTracker;
};

} // namespace gesture
