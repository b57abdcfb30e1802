/*
 * Declares a two-finger swipe recognizer as a state machine: its states and events, its tunable
 * properties and the values it keeps between frames. A frame, a start request or a resume becomes
 * an event for the private handlers, one for each state. The start positions, last velocity and
 * travelled distance live in the object, because a single TouchFrame says nothing about how far or
 * how fast the fingers have come.
 */
#pragma once
// Two fingers landing with at least one in the band along the right edge and
// swiping left together. Tracking confidence is a step: 1.0 once both fingers
// moved the minimum left motion, else at most 0.3. Swiping reports the
// centroid's x, a slowly decaying horizontal velocity and the progress.
//
//   NoGesture --2 points, one in the right band--> TrackingTwoFingerEdgeSwipe
//   TrackingTwoFingerEdgeSwipe --not 2 points--> NoGesture
//   TrackingTwoFingerEdgeSwipe --StartGesture--> Swiping (other gestures stopped)
//   Swiping --no points--> NoGesture (gestureStopped)

#include <cstdint>
#include <vector>

#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

// The states and events of TwoFingerHorzEdgeSwipeRecognizer's machine.
struct TwoFingerHorzEdgeSwipeRecognizerMachine {
    static constexpr const char* kName = "TwoFingerHorzEdgeSwipeRecognizer";
    enum eRecognizerState : uint32_t { NoGesture = 0, TrackingTwoFingerEdgeSwipe = 1, Swiping = 2 };
    enum eEvent : uint32_t { FrameEvent, StartEvent, ResumeEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

class TwoFingerHorzEdgeSwipeRecognizer : public RecognizerMachine<TwoFingerHorzEdgeSwipeRecognizerMachine> {
public:
    // Engine properties are read and written by number, so these ids must not collide with those
    // of another recognizer. They run without gaps from 1800 to 1807.
    enum ePropertyId : uint32_t {
        TWO_FINGER_EDGE_SWIPE_GESTURE_ENABLED = 1800,
        TWO_FINGER_EDGE_SWIPE_RIGHT_EDGE_SIZE = 1801,
        TWO_FINGER_EDGE_SWIPE_MAXIMUM_ANGLE = 1802,
        TWO_FINGER_EDGE_SWIPE_MINIMUM_HORIZONTAL_MOTION = 1803,
        TWO_FINGER_EDGE_SWIPE_MINIMUM_LEFT_MOTION = 1804,
        TWO_FINGER_EDGE_SWIPE_CLOSING_MINIMUM_MOVE = 1805,
        TWO_FINGER_EDGE_SWIPE_CLOSING_MAXIMUM_MOVE = 1806,
        TWO_FINGER_EDGE_SWIPE_CONFIDENCE = 1807,
    };
    // One row for each id above, eight in all, giving id, name, type, value and bounds. The name
    // string repeats the enumerator, so rename both together. Angles are in radians:
    // 0.4363323129985824 is 25 degrees, and its upper bound is pi, or 180 degrees. The left motion
    // of 0.01 is five times the 0.002 jitter limit, so a movement of 0.005 is more than jitter but
    // still too short for full tracking confidence.
    static constexpr PropertySpec kProperties[] = {
        {TWO_FINGER_EDGE_SWIPE_GESTURE_ENABLED, "TWO_FINGER_EDGE_SWIPE_GESTURE_ENABLED", PropertyBoolean, 1, 0, 1,
         false, true, "Enables the two finger edge swipe gesture."},
        {TWO_FINGER_EDGE_SWIPE_RIGHT_EDGE_SIZE, "TWO_FINGER_EDGE_SWIPE_RIGHT_EDGE_SIZE", PropertyReal, 0.05, 0, 1,
         false, true,
         "The width of the right edge. This is where one of the two fingers needs to be in order to start an edge "
         "swipe gesture."},
        {TWO_FINGER_EDGE_SWIPE_MAXIMUM_ANGLE, "TWO_FINGER_EDGE_SWIPE_MAXIMUM_ANGLE", PropertyReal, 0.4363323129985824,
         0, 3.141592653589793, false, true,
         "Maximum angle of displacement vectors relative to horizontal axis below which an edge swipe gesture can "
         "still start."},
        {TWO_FINGER_EDGE_SWIPE_MINIMUM_HORIZONTAL_MOTION, "TWO_FINGER_EDGE_SWIPE_MINIMUM_HORIZONTAL_MOTION",
         PropertyReal, 0.002, 0, 1, false, true,
         "Minimum amount of horizontal motion for edge swipe. Below this amount, it is considered sensor jitter."},
        {TWO_FINGER_EDGE_SWIPE_MINIMUM_LEFT_MOTION, "TWO_FINGER_EDGE_SWIPE_MINIMUM_LEFT_MOTION", PropertyReal, 0.01, 0,
         1, false, true,
         "Minimum amount of horizontal motion for edge swipe. Below this amount, it is considered sensor jitter."},
        {TWO_FINGER_EDGE_SWIPE_CLOSING_MINIMUM_MOVE, "TWO_FINGER_EDGE_SWIPE_CLOSING_MINIMUM_MOVE", PropertyReal, 0.003,
         0, 1, false, true, "Minimum amount of motion to start closing 2 finger swipe, producing a 0.0 confidence."},
        {TWO_FINGER_EDGE_SWIPE_CLOSING_MAXIMUM_MOVE, "TWO_FINGER_EDGE_SWIPE_CLOSING_MAXIMUM_MOVE", PropertyReal, 0.05, 0,
         1, false, true, "Maximum amount of motion to start closing 2 finger swipe, producing a 1.0 confidence."},
        {TWO_FINGER_EDGE_SWIPE_CONFIDENCE, "TWO_FINGER_EDGE_SWIPE_CONFIDENCE", PropertyReal, 0, 0, 1, true, true,
         "2 finger horz edge swipe confidence"},
    };

    explicit TwoFingerHorzEdgeSwipeRecognizer(GestureEngineImpl* engine);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    void Resume(const TouchFramePtr& frame) override;
    // The result tells the caller whether the swipe took over. A request that arrives while two
    // fingers are not being tracked does not lead to Swiping.
    bool StartGesture(const TouchFramePtr& frame) override;
    eGestureId GestureId() const override { return Gesture2FingerEdgeSwipe; }
    bool IsExclusive(std::vector<eGestureId>& allowed) override;

    void SetConfidence(double confidence);
    double SwipeStarting(const TouchFramePtr& frame);
    void ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status);

private:
    // The Context is passed by reference through Dispatch to the handler of the current state, so
    // a handler can pass a result back to the entry point that built it.
    void Dispatch(eEvent event, Context& context);
    void HandleNoGesture(eEvent event, Context& context);
    void HandleTracking(eEvent event, Context& context);
    void HandleSwiping(eEvent event, Context& context);
    void CommonResume(Context& context);
    // Tests one point at a time, because the entry condition asks for either of the two fingers in
    // the band, not for both.
    bool InRightBand(const TouchPoint& point) const;
    void StoreStart(const TouchFramePtr& frame);

    // One start position for each finger, since both must make the minimum left motion; a single
    // centroid value could not show that one finger stayed still.
    double m_startX0 = 0.0;
    double m_startX1 = 0.0;
    // Must survive from frame to frame: the reported velocity decays slowly, so each new value
    // builds on the last one.
    double m_lastVelocity = 0.0;
    double m_accumulatedDistance = 0.0;
};

} // namespace gesture
