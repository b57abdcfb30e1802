#pragma once
// One finger moving the pointer. Reports the most-moved finger's position and
// displacement each frame while in progress; pauses (stops) as soon as the
// finger rests and starts anew when it moves on. More fingers landing during
// the gesture lock it: the rest check is skipped until one finger remains.
//
//   NoGesture --1 finger--> TrackingOneFingerCursor --StartGesture(conf>0, 1 finger)--> InProgress
//   InProgress --no motion (unlocked, <=2 fingers)--> TrackingOneFingerCursor   (gestureStopped)
//   InProgress --0 fingers--> NoGesture                                         (gestureStopped)
//   any --RequestStopGesture--> StopRequested --next frame--> NoGesture         (gestureStopped)

#include <cstdint>
#include <vector>

#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

// The states and events of OneFingerCursorRecognizer's machine.
struct OneFingerCursorRecognizerMachine {
    static constexpr const char* kName = "OneFingerCursorRecognizer";
    enum eRecognizerState : uint32_t {
        NoGesture = 0,
        TrackingOneFingerCursor = 1,
        InProgress = 2,
        StopRequested = 3,
    };
    enum eEvent : uint32_t { FrameEvent, StartEvent, StopRequestEvent, ResumeEvent, ResetEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

class OneFingerCursorRecognizer : public RecognizerMachine<OneFingerCursorRecognizerMachine> {
public:
    // What happens to the recognizer: a frame, or one of the engine's calls.

    enum ePropertyId : uint32_t {
        MOVE_MAXIMUM_DISTANCE_OUT = 3,
        MOVE_GESTURE_ENABLE = 5,
        MOVE_CONFIDENCE = 6,
        MOVE_NONEXCLUSIVE_DURATION = 7,
    };
    static constexpr PropertySpec kProperties[] = {
        {MOVE_MAXIMUM_DISTANCE_OUT, "MOVE_MAXIMUM_DISTANCE_OUT", PropertyReal, 0.002, 0, 1, false, true,
         "Maximum move to keep cursor gesture active. Below this amount, gesture is paused."},
        {MOVE_GESTURE_ENABLE, "MOVE_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, false, true,
         "Enables the cursor recognizer"},
        {MOVE_CONFIDENCE, "MOVE_CONFIDENCE", PropertyReal, 0, 0, 0.2, true, true, "Cursor gesture confidence value."},
        {MOVE_NONEXCLUSIVE_DURATION, "MOVE_NONEXCLUSIVE_DURATION", PropertyInteger, 100, 0, 1000, false, true,
         "Time in ms during which gestures with higher number of fingers may take over after cursor starts."},
    };

    explicit OneFingerCursorRecognizer(GestureEngineImpl* engine);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    bool StartGesture(const TouchFramePtr& frame) override;
    bool RequestStopGesture() override;
    eGestureId GestureId() const override { return Gesture1FingerCursor; }
    bool IsExclusive(std::vector<eGestureId>& allowed) override;
    void Resume(const TouchFramePtr& frame) override;
    void Reset() override;
    bool IsActive() const override { return m_state == InProgress; }

    bool Locked() const { return m_locked; }

private:
    // The event with what it carries; handlers fill the answer.
    void Dispatch(eEvent event, Context& context);
    void HandleNoGesture(eEvent event, Context& context);
    void HandleTracking(eEvent event, Context& context);
    void HandleInProgress(eEvent event, Context& context);
    void HandleStopRequested(eEvent event, Context& context);
    // Engine calls that behave alike in every state.
    void CommonStart(Context& context);
    void CommonResume(Context& context);

    void ChangeState(eRecognizerState state);
    void SetConfidence(double confidence);
    bool PointsMoved(const TouchFramePtr& frame, bool any, double distance) const;
    void ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status);

    bool m_locked = false;
    uint32_t m_nonExclusiveCountdown = 0;
};

} // namespace gesture
