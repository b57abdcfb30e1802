/*
 * Declares the recognizer for the three-finger drag as a state machine. ThreeFingerDragMachine
 * supplies the states and events as the template argument of the base class. ProcessFrame,
 * StartGesture and Resume are the overridden entry points, and they correspond to the three
 * events. Dispatch and the Handle functions all take an event with a Context, one handler for each
 * state. Travel, lift and down times and the angle tracker are members, so they carry over from
 * one frame to the next. The tunable limits sit in kProperties and are addressed by the ids of
 * ePropertyId.
 */
#pragma once
// Three fingers moving together drag like a held button. The fingers may be
// lifted briefly and put back (one by one, through a transition state) to go
// on dragging; with drag lock the drag lasts until a click, a one-finger tap or
// a one-finger move ends it.
//
//   NoGesture --1..3 fingers--> TrackingThreeFingerDrag --StartGesture--> InProgressThreeFingerDrag
//   InProgressThreeFingerDrag --all fingers up--> FingersUpWhileDragging
//   FingersUpWhileDragging --1 finger (lock)--> FingerDownWhileDragLock
//   FingersUpWhileDragging --1 or 2 fingers--> FingersDownTransition --3 fingers--> InProgressThreeFingerDrag
//   FingersUpWhileDragging --3 fingers in time--> InProgressThreeFingerDrag
//   drag states --click (lock), timeouts, unexpected frames--> NoGesture (gestureStopped)

#include <cstdint>
#include <vector>

#include "CrossPlatform/GestureLibrary/FingerDisplacementAngleTracker.h"
#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

// The states and events of ThreeFingerDrag's machine.
struct ThreeFingerDragMachine {
    static constexpr const char* kName = "ThreeFingerDrag";
    // The six states of the diagram above. Each has its own Handle function in ThreeFingerDrag, so
    // a new state needs a value here, a name from StateName and a handler.
    enum eRecognizerState : uint32_t {
        NoGesture = 0,
        TrackingThreeFingerDrag = 1,
        InProgressThreeFingerDrag = 2,
        FingersUpWhileDragging = 3,
        FingersDownTransition = 4,
        FingerDownWhileDragLock = 5,
    };
    // One event for each way into the machine: a new touch frame, a start request and a resume.
    enum eEvent : uint32_t { FrameEvent, StartEvent, ResumeEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

// The base is instantiated with the machine struct, so a state or event added there becomes part
// of this class without another declaration here.
class ThreeFingerDrag : public RecognizerMachine<ThreeFingerDragMachine> {
public:
    enum ePropertyId : uint32_t {
        // ThreeFingerSwipeRecognizer repeats this number in a constant of its own and reads it to
        // silence the swipes, so the two must change together. The table below starts it at 0,
        // which leaves the drag off and those swipes on.
        THREE_FINGER_DRAG_ENABLE = 1100,
        // In radians: the table starts it at about 15 degrees and caps it at 90.
        THREE_FINGER_MAXIMUM_VECTORS_ANGLE = 1102,
        // Forms a range with the maximum below and must stay under it: by default 0.003 of travel
        // gives confidence 0.0 and 0.05 gives 1.0.
        THREE_FINGER_MINIMUM_TRAVELED_DISTANCE = 1103,
        THREE_FINGER_MAXIMUM_TRAVELED_DISTANCE = 1104,
        THREE_FINGER_MINIMUM_MOTION = 1105,
        THREE_FINGER_DRAG_LOCK_ENABLED = 1106,
        // In milliseconds, 200 by default, and meant for dragging without the lock.
        THREE_FINGER_DRAG_MAXIMUM_LIFT_TIME_WHILE_DRAGGING = 1107,
        // In milliseconds. This limits how long the fingers may take to land one after another,
        // whereas the lift time above limits how long they may be away.
        THREE_FINGER_DOWN_TRANSITION_TIME = 1108,
        THREE_FINGER_DRAG_ONE_FINGER_MINIMUM_DISTANCE = 1109,
        THREE_FINGER_DRAG_CONFIDENCE = 1110,
        // This limit and the next two grow with the number of fingers: 0.01, 0.02 and 0.03 by
        // default.
        THREE_FINGER_DRAG_MAX_ONE_FINGER = 1112,
        THREE_FINGER_DRAG_MAX_ONETWO_FINGER = 1113,
        THREE_FINGER_DRAG_MAX_ONETWOTHREE_FINGER = 1114,
        THREE_FINGER_DRAG_MINIMUM_DISTANCE_FOR_ANGLE = 1115,
        // In radians: the default is 135 degrees and the upper bound a full turn.
        THREE_FINGER_DRAG_WORST_ANGLE_BETWEEN_MOTION_VECTORS = 1116,
        THREE_FINGER_DRAG_NONEXCLUSIVE_DURATION = 1117,
    };
    // A row holds the id, its name, the value type, the starting value, the lower and upper
    // bounds, two flags and a description. Keep the starting value within the bounds, as in 200
    // within 0 to 1000 for the lift time. The ids have gaps, so a row is tied to its property by
    // the id and not by its position.
    static constexpr PropertySpec kProperties[] = {
        {THREE_FINGER_DRAG_ENABLE, "THREE_FINGER_DRAG_ENABLE", PropertyBoolean, 0, 0, 1, true, false,
         "Enables or disables the 3 finger drag gesture."},
        {THREE_FINGER_MAXIMUM_VECTORS_ANGLE, "THREE_FINGER_MAXIMUM_VECTORS_ANGLE", PropertyReal, 0.2617993877991494,
         0.0, 1.5707963267948966, false, true, "Maximum angle between any 2 displacement vectors."},
        {THREE_FINGER_MINIMUM_TRAVELED_DISTANCE, "THREE_FINGER_MINIMUM_TRAVELED_DISTANCE", PropertyReal, 0.003, 0.0,
         1.0, false, true, "Minimum traveled distance to produce 0.0 distance confidence."},
        {THREE_FINGER_MAXIMUM_TRAVELED_DISTANCE, "THREE_FINGER_MAXIMUM_TRAVELED_DISTANCE", PropertyReal, 0.05, 0.0,
         1.0, false, true, "Maximum traveled distance to produce 1.0 distance confidence."},
        {THREE_FINGER_MINIMUM_MOTION, "THREE_FINGER_MINIMUM_MOTION", PropertyReal, 0.0005, 0.0, 1.0, false, true,
         "Minimum significant amount of motion for dragging. Anything below is considered noise/jitter."},
        {THREE_FINGER_DRAG_LOCK_ENABLED, "THREE_FINGER_DRAG_LOCK_ENABLED", PropertyBoolean, 0, 0, 1, true, false,
         "Enables three finger drag lock."},
        {THREE_FINGER_DRAG_MAXIMUM_LIFT_TIME_WHILE_DRAGGING, "THREE_FINGER_DRAG_MAXIMUM_LIFT_TIME_WHILE_DRAGGING",
         PropertyInteger, 200, 0, 1000, false, true,
         "When drag lock is not enabled, user can lift fingers for at most this duration and then resume dragging."},
        {THREE_FINGER_DOWN_TRANSITION_TIME, "THREE_FINGER_DOWN_TRANSITION_TIME", PropertyInteger, 50, 0, 1000, false,
         true,
         "The amount of time we allow for the user to put his 3 fingers back down, since it may take a few frames "
         "until all fingers are down."},
        {THREE_FINGER_DRAG_ONE_FINGER_MINIMUM_DISTANCE, "THREE_FINGER_DRAG_ONE_FINGER_MINIMUM_DISTANCE", PropertyReal,
         0.001, 0.0, 1.0, false, true,
         "With drag lock enabled, user can tap to end the gesture, or put 1 finger down and move this minimum "
         "amount."},
        {THREE_FINGER_DRAG_CONFIDENCE, "THREE_FINGER_DRAG_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, true,
         "Three finger drag confidence"},
        {THREE_FINGER_DRAG_MAX_ONE_FINGER, "THREE_FINGER_DRAG_MAX_ONE_FINGER", PropertyReal, 0.01, 0.0, 1.0, false,
         true, "Maximum distance of one finger in three finger drag"},
        {THREE_FINGER_DRAG_MAX_ONETWO_FINGER, "THREE_FINGER_DRAG_MAX_ONETWO_FINGER", PropertyReal, 0.02, 0.0, 1.0,
         false, true, "Maximum distance of two fingers in three finger drag"},
        {THREE_FINGER_DRAG_MAX_ONETWOTHREE_FINGER, "THREE_FINGER_DRAG_MAX_ONETWOTHREE_FINGER", PropertyReal, 0.03, 0.0,
         1.0, false, true, "Maximum distance of three fingers in three finger drag"},
        {THREE_FINGER_DRAG_MINIMUM_DISTANCE_FOR_ANGLE, "THREE_FINGER_DRAG_MINIMUM_DISTANCE_FOR_ANGLE", PropertyReal,
         0.002, 0.0, 1.0, false, true, "Minimum distance used to perform angle calculations"},
        {THREE_FINGER_DRAG_WORST_ANGLE_BETWEEN_MOTION_VECTORS, "THREE_FINGER_DRAG_WORST_ANGLE_BETWEEN_MOTION_VECTORS",
         PropertyReal, 2.356194490192345, 0.0, 6.283185307179586, false, true,
         "Worst angle between motion vectors to stop increasing confidence for 3 finger drag"},
        {THREE_FINGER_DRAG_NONEXCLUSIVE_DURATION, "THREE_FINGER_DRAG_NONEXCLUSIVE_DURATION", PropertyInteger, 100, 0,
         1000, false, true,
         "Duration in ms during which gestures with higher number of fingers may take over after 3 finger drag "
         "starts."},
    };

    explicit ThreeFingerDrag(GestureEngineImpl* engine);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    void Resume(const TouchFramePtr& frame) override;
    bool StartGesture(const TouchFramePtr& frame) override;
    eGestureId GestureId() const override { return Gesture3FingerDrag; }
    // The list is passed by non-const reference, so the answer can carry gesture ids as well as
    // the returned flag.
    bool IsExclusive(std::vector<eGestureId>& allowed) override;

    void StartTracking();
    void SetConfidence(double confidence);
    void TerminateGesture(const TouchFramePtr& frame, GestureInfo& info);
    void ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status);

private:
    // Event and context have the same form here as in the handlers below, so they can be handed on
    // unchanged.
    void Dispatch(eEvent event, Context& context);
    void HandleNoGesture(eEvent event, Context& context);
    void HandleTracking(eEvent event, Context& context);
    void HandleInProgress(eEvent event, Context& context);
    void HandleFingersUp(eEvent event, Context& context);
    void HandleTransition(eEvent event, Context& context);
    void HandleFingerDownWhileLocked(eEvent event, Context& context);
    void CommonResume(Context& context);

    // This function and the next three take the frame together with the result to fill in, unlike
    // the handlers, which receive an event and a Context.
    void Track(const TouchFramePtr& frame, GestureInfo& info);
    void FingersUp(const TouchFramePtr& frame, GestureInfo& info);
    void Transition(const TouchFramePtr& frame, GestureInfo& info);
    void FingerDownWhileLocked(const TouchFramePtr& frame, GestureInfo& info);
    bool DragLock() const;
    // Has the same unsigned 64-bit type as the lift and down times, so limits and elapsed times
    // compare without a cast.
    uint64_t LiftLimit() const;
    int PreviousCount() const;

    double m_travel = 0.0;
    // Unsigned, like the frame time stamps. An elapsed time has to be taken as later minus
    // earlier, because the reverse wraps to a huge number.
    uint64_t m_liftTime = 0;
    uint64_t m_downTime = 0;
    FingerDisplacementAngleTracker m_angleTracker;
    uint32_t m_nonExclusiveCountdown = 0;
};

} // namespace gesture
