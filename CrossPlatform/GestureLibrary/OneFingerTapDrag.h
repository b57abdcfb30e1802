#pragma once
// Tap and drag: a one-finger tap, the finger down again shortly afterwards and
// held, then moved to drag. The tap itself comes from the tap recognizer's
// events. While dragging the finger may be lifted briefly; with drag lock the
// drag survives any lift and ends with a short tap, a button press or extra
// fingers; a temporary drag lock bridges a finger sliding off an edge.
//
//   NoGesture --tap event--> FingerUp --held, StartGesture--> InProgressOneFingerTapDrag
//   InProgressOneFingerTapDrag --lifted--> FingerUpWhileDragging --down again--> InProgressOneFingerTapDrag
//   FingerUpWhileDragging --down with drag lock--> FingerDownWhileDragLock --short tap--> NoGesture
//   any drag state --too long up, button with lock, extra fingers--> NoGesture (gestureStopped)

#include <cstdint>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEventSink.h"
#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"
#include "CrossPlatform/GestureLibrary/SingleFingerEdgeExitTracker.h"

namespace gesture {

// The states and events of OneFingerTapDrag's machine.
struct OneFingerTapDragMachine {
    static constexpr const char* kName = "OneFingerTapDrag";
    enum eRecognizerState : uint32_t {
        NoGesture = 0,
        FingerUp = 1,
        InProgressOneFingerTapDrag = 2,
        FingerUpWhileDragging = 3,
        FingerDownWhileDragLock = 4,
    };
    enum eEvent : uint32_t { FrameEvent, TapEvent, StartEvent, ResumeEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

class OneFingerTapDrag : public RecognizerMachine<OneFingerTapDragMachine>, public GestureEventSink {
public:
    enum ePropertyId : uint32_t {
        ONE_FINGER_TAPDRAG_MINIMUM_HOLD_TIME = 1000,
        ONE_FINGER_TAPDRAG_MINIMUM_TIME_UP = 1001,
        ONE_FINGER_TAPDRAG_MAXIMUM_TIME_UP = 1002,
        ONE_FINGER_TAPDRAG_DRAGLOCK = 1003,
        ONE_FINGER_TAPDRAG_MAXIMUM_LIFT_TIME_WHILE_DRAGGING = 1004,
        ONE_FINGER_TAPDRAG_MAXIMUM_TAP_TIME_TO_END = 1005,
        ONE_FINGER_TAPDRAG_GESTURE_ENABLE = 1006,
        ONE_FINGER_TAPDRAG_CONFIDENCE = 1007,
        ONE_FINGER_TAPDRAG_EXITDISTANCE_FROM_EDGE = 1008,
        ONE_FINGER_TAPDRAG_MINIMUM_EXIT_VELOCITY = 1009,
        ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK = 1010,
        ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK_TIMEOUT = 1011,
    };
    static constexpr PropertySpec kProperties[] = {
        {ONE_FINGER_TAPDRAG_MINIMUM_HOLD_TIME, "ONE_FINGER_TAPDRAG_MINIMUM_HOLD_TIME", PropertyInteger, 200, 0, 1000,
         false, true, "Minimum amount of time user needs to hold finger down to start dragging."},
        {ONE_FINGER_TAPDRAG_MINIMUM_TIME_UP, "ONE_FINGER_TAPDRAG_MINIMUM_TIME_UP", PropertyInteger, 50, 0, 1000, false,
         true, "Minimum amount of time in milliseconds that finger needs to be up after tap."},
        {ONE_FINGER_TAPDRAG_MAXIMUM_TIME_UP, "ONE_FINGER_TAPDRAG_MAXIMUM_TIME_UP", PropertyInteger, 200, 0, 1000, false,
         true, "Maximum amount of time in milliseconds that finger can be up after the tap, or drag will not start."},
        {ONE_FINGER_TAPDRAG_DRAGLOCK, "ONE_FINGER_TAPDRAG_DRAGLOCK", PropertyBoolean, 0, 0, 1, true, false,
         "Drag lock allows user to lift finger for as long as desired and then resume dragging."},
        {ONE_FINGER_TAPDRAG_MAXIMUM_LIFT_TIME_WHILE_DRAGGING, "ONE_FINGER_TAPDRAG_MAXIMUM_LIFT_TIME_WHILE_DRAGGING",
         PropertyInteger, 150, 0, 1000, false, true,
         "With drag lock turned off, this is the maximum amount of time that the user can lift his finger and resume "
         "dragging."},
        {ONE_FINGER_TAPDRAG_MAXIMUM_TAP_TIME_TO_END, "ONE_FINGER_TAPDRAG_MAXIMUM_TAP_TIME_TO_END", PropertyInteger, 200,
         0, 1000, false, true, "Duration of a tap to end drag with drag lock enabled."},
        {ONE_FINGER_TAPDRAG_GESTURE_ENABLE, "ONE_FINGER_TAPDRAG_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, false,
         "Enables the one finger tap drag gesture."},
        {ONE_FINGER_TAPDRAG_CONFIDENCE, "ONE_FINGER_TAPDRAG_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, true,
         "One finger tap drag confidence"},
        {ONE_FINGER_TAPDRAG_EXITDISTANCE_FROM_EDGE, "ONE_FINGER_TAPDRAG_EXITDISTANCE_FROM_EDGE", PropertyReal, 0.05, 0.0,
         1.0, false, true, "Distance from edge where a finger is considered exiting when lifted."},
        {ONE_FINGER_TAPDRAG_MINIMUM_EXIT_VELOCITY, "ONE_FINGER_TAPDRAG_MINIMUM_EXIT_VELOCITY", PropertyReal, 0.025, 0.0,
         10.0, false, true,
         "Minimum exit velocity when finger exits touch pad to temporarily hold drag lock operation."},
        {ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK, "ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK", PropertyBoolean, 0, 0, 1, false,
         true, "Temporary drag lock used in finger exit on edge scenario."},
        {ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK_TIMEOUT, "ONE_FINGER_TAPDRAG_TEMPORARY_DRAGLOCK_TIMEOUT", PropertyInteger,
         1000, 0, 10000, false, true, "Duration in milliseconds after which temporary drag lock expires."},
    };

    explicit OneFingerTapDrag(GestureEngineImpl* engine);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) override;
    bool StartGesture(const TouchFramePtr& frame) override;
    void Resume(const TouchFramePtr& frame) override;
    eGestureId GestureId() const override { return GestureTapDrag; }
    bool IsExclusive(std::vector<eGestureId>&) override {
        return m_state == InProgressOneFingerTapDrag || m_state == FingerUpWhileDragging;
    }
    void OnGestureEvent(const TouchFramePtr& frame, const GestureInfo& event,
                        std::shared_ptr<GestureInfo>& reply) override;

private:
    struct Context {
        const TouchFramePtr& frame;
        TouchFramePtr previous;
        GestureInfo* result = nullptr;
        bool answer = false;
    };

    void Dispatch(eEvent event, Context& context);
    void HandleNoGesture(eEvent event, Context& context);
    void HandleFingerUp(eEvent event, Context& context);
    void HandleInProgress(eEvent event, Context& context);
    void HandleFingerUpWhileDragging(eEvent event, Context& context);
    void HandleFingerDownWhileDragLock(eEvent event, Context& context);
    void CommonResume(Context& context);

    void FrameFingerUp(Context& context);
    void FrameInProgress(Context& context);
    void FrameFingerUpWhileDragging(Context& context);
    void FrameFingerDownWhileDragLock(Context& context);

    void SetConfidence(double value);
    void Report(const TouchFramePtr& frame, GestureInfo& result, eGestureStatus status);
    void Terminate(const TouchFramePtr& frame, GestureInfo& result);
    void ManageTemporaryDragLock(const TouchFramePtr& frame, GestureInfo& result);
    void EngageTemporaryDragLock(const TouchFramePtr& frame, GestureInfo& result);
    bool DragLockActive() const;
    int Int(uint32_t id) const;

    uint64_t m_fingerDownTime = 0;
    uint64_t m_tapTime = 0;
    uint64_t m_liftTime = 0;
    uint64_t m_dragLockDownTime = 0;
    SingleFingerEdgeExitTracker m_edgeTracker;
};

} // namespace gesture
