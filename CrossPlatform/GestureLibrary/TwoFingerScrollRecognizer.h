/*
 * Declares a scroll recognizer built as a state machine whose settings come from a static property
 * table. The machine struct names the states and events. The class has one handler per state, and
 * each handler takes the event together with a Context holding that call's frames, outputs and
 * answer. Touch frames, start requests, resumes and events from other gestures are separate public
 * entry points. The private members carry what must last from one frame to the next: finger
 * travel, the snapshot, filter contents, start time and countdown.
 */
#pragma once
// Scrolling with two fingers moving together (optionally more fingers in the
// extra fingers mode, or one finger left once started in the one-finger
// mode). The confidence is the distance travelled, weighted by how parallel
// the fingers move and by how long they have been down. While in progress it
// reports a smoothed displacement, a velocity and a direction snapped to the
// axes; a flick stops it.
//
//   NoGesture --fingers--> TrackingTwoFingerScroll --StartGesture--> InProgress
//   InProgress --1 finger (no one-finger mode)--> TrackingTwoFingerScroll (gestureStopped, tracking set)
//   InProgress --0 fingers / flick--> NoGesture (gestureStopped)
//   TrackingTwoFingerScroll --too many fingers--> RequiresLiftOff --0 fingers--> NoGesture

#include <cstdint>
#include <memory>
#include <vector>

#include "CrossPlatform/GestureLibrary/DirectionChangeStateMachine.h"
#include "CrossPlatform/GestureLibrary/GestureEventSink.h"
#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/LowPassFilter.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

// The states and events of TwoFingerScrollRecognizer's machine.
struct TwoFingerScrollRecognizerMachine {
    static constexpr const char* kName = "TwoFingerScrollRecognizer";
    enum eRecognizerState : uint32_t {
        NoGesture = 0,
        TrackingTwoFingerScroll = 1,
        InProgress = 2,
        RequiresLiftOff = 3,
    };
    // FlickEvent stands beside the three events that every frame-driven recognizer needs, because
    // a flick stops the scroll between frames and not through ProcessFrame.
    enum eEvent : uint32_t { FrameEvent, StartEvent, ResumeEvent, FlickEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

// GestureEventSink is a second base because the recognizer must hear about gestures other than its
// own; the machine base alone only gives it frames and start or resume requests.
class TwoFingerScrollRecognizer : public RecognizerMachine<TwoFingerScrollRecognizerMachine>, public GestureEventSink {
public:
    // The ids are numeric keys into the engine's property store, which is shared by all
    // recognizers, so each value must stay unique there. Code elsewhere may use the plain number,
    // so renumbering an entry can break a caller that doesn't name the enumerator.
    enum ePropertyId : uint32_t {
        SCROLL_MAXIMUM_VECTORS_ANGLE = 300,
        SCROLL_GESTURE_ENABLE = 305,
        SCROLL_CONFIDENCE = 306,
        SCROLL_CONFIDENCE_VECTORS_ANGLE = 307,
        SCROLL_SINGLE_FINGER_DISTANCE = 308,
        SCROLL_CONFIDENCE_THRESHOLD_VALUE = 309,
        SCROLL_EXTRA_FINGERS_MODE = 310,
        SCROLL_ANGLE_SNAPPING = 311,
        SCROLL_MAXIMUM_FINGERS_EXTRA_MODE = 312,
        SCROLL_GESTURE_ONE_FINGER_MODE = 313,
        SCROLL_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE = 314,
        SCROLL_GESTURE_HORZ_ENABLE = 315,
        SCROLL_GESTURE_VERT_ENABLE = 316,
        SCROLL_GESTURE_MINIMUM_TRACKING_TIME = 317,
        SCROLL_CONFIDENCE_THRESHOLD_NO_MINIMUM_TIME = 318,
        SCROLL_GESTURE_MINIMUM_TRACKING_TIME_NO_CONDITIONS = 319,
        SCROLL_MAXIMUM_VERTICAL_SPAN = 320,
        SCROLL_NONEXCLUSIVE_DURATION = 321,
        SCROLL_STOP_ON_FLICK = 322,
        SCROLL_GESTURE_MINIMUM_COMPARATIVE_DISTANCE = 323,
        SCROLL_INITIAL_ANGLE_SNAPPING = 324,
    };
    // 120 degrees in radians. It has to be declared ahead of kProperties, whose first row uses it
    // as the default, and it is also the starting value of m_vectorsAngle.
    static constexpr double kTwoThirdsPi = 2.0943951023931953;
    // Each row gives id, name, type, default, minimum and maximum, then two flags and a
    // description. Units differ between rows: SCROLL_MAXIMUM_VECTORS_ANGLE is in radians, with pi
    // as its limit, while the two snapping angles are in degrees. Snapping stops at 45 because
    // there the ranges around the horizontal and vertical axes meet; with the default of 15, a
    // motion 10 degrees off an axis falls within the range and one at 30 degrees does not.
    // SCROLL_GESTURE_MINIMUM_COMPARATIVE_DISTANCE is a ratio between the fingers, not a length.
    static constexpr PropertySpec kProperties[] = {
        {SCROLL_MAXIMUM_VECTORS_ANGLE, "SCROLL_MAXIMUM_VECTORS_ANGLE", PropertyReal, kTwoThirdsPi, 0, kPi, false, true,
         "Maximum acceptable angle between the 2 displacement vectors to start a scroll gesture."},
        {SCROLL_GESTURE_ENABLE, "SCROLL_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, false,
         "Enables the scroll gesture."},
        {SCROLL_CONFIDENCE, "SCROLL_CONFIDENCE", PropertyReal, 0, 0, 0.2, true, true, "Scroll gesture confidence value."},
        {SCROLL_CONFIDENCE_VECTORS_ANGLE, "SCROLL_CONFIDENCE_VECTORS_ANGLE", PropertyReal, 0, 0, 1, false, true,
         "Scroll gesture confidence (angle between vectors)."},
        {SCROLL_SINGLE_FINGER_DISTANCE, "SCROLL_SINGLE_FINGER_DISTANCE", PropertyReal, 0.01, 0, 1, false, true,
         "Max expected single finger travel before second finger arrives."},
        {SCROLL_CONFIDENCE_THRESHOLD_VALUE, "SCROLL_CONFIDENCE_THRESHOLD_VALUE", PropertyReal, 0.01, 0, 1, false, true,
         "Min required distance before scroll gesture can be detected."},
        {SCROLL_EXTRA_FINGERS_MODE, "SCROLL_EXTRA_FINGERS_MODE", PropertyBoolean, 0, 0, 1, true, false,
         "Extra fingers mode for scrolling gesture. Allows to start scrolling with 2+ fingers."},
        {SCROLL_ANGLE_SNAPPING, "SCROLL_ANGLE_SNAPPING", PropertyReal, 15, 0, 45, false, true,
         "Max angle in degrees deviation from orthogonal to report direction."},
        {SCROLL_MAXIMUM_FINGERS_EXTRA_MODE, "SCROLL_MAXIMUM_FINGERS_EXTRA_MODE", PropertyInteger, 3, 0, 5, false, true,
         "Maximum number of fingers in extra fingers mode."},
        {SCROLL_GESTURE_ONE_FINGER_MODE, "SCROLL_GESTURE_ONE_FINGER_MODE", PropertyBoolean, 0, 0, 1, false, true,
         "Allows scrolling to continue with only one finger."},
        {SCROLL_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE, "SCROLL_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE", PropertyReal, 0.002, 0,
         1, false, true, "Minimum distance to perform angle calculations between displacement vectors."},
        {SCROLL_GESTURE_HORZ_ENABLE, "SCROLL_GESTURE_HORZ_ENABLE", PropertyBoolean, 1, 0, 1, true, false,
         "Enables horizontal scrolling"},
        {SCROLL_GESTURE_VERT_ENABLE, "SCROLL_GESTURE_VERT_ENABLE", PropertyBoolean, 1, 0, 1, true, false,
         "Enables vertical scrolling"},
        {SCROLL_GESTURE_MINIMUM_TRACKING_TIME, "SCROLL_GESTURE_MINIMUM_TRACKING_TIME", PropertyInteger, 200, 0, 1000,
         false, true,
         "Minimum tracking time before gesture can be started, unless finger motion is high enough."},
        {SCROLL_CONFIDENCE_THRESHOLD_NO_MINIMUM_TIME, "SCROLL_CONFIDENCE_THRESHOLD_NO_MINIMUM_TIME", PropertyReal, 0.02,
         0, 1, false, true, "Past this distance, no minimum tracking time is required."},
        {SCROLL_GESTURE_MINIMUM_TRACKING_TIME_NO_CONDITIONS, "SCROLL_GESTURE_MINIMUM_TRACKING_TIME_NO_CONDITIONS",
         PropertyInteger, 50, 0, 1000, false, true,
         "Minimum tracking time before gesture can be started, no matter how much fingers moved."},
        {SCROLL_MAXIMUM_VERTICAL_SPAN, "SCROLL_MAXIMUM_VERTICAL_SPAN", PropertyReal, 0.33, 0, 1, false, true,
         "Maximum vertical distance between touch points. Past this distance confidence resets back to 0."},
        {SCROLL_NONEXCLUSIVE_DURATION, "SCROLL_NONEXCLUSIVE_DURATION", PropertyInteger, 100, 0, 1000, false, true,
         "Duration in ms during which gestures with higher number of fingers may take over after scrolling starts."},
        {SCROLL_STOP_ON_FLICK, "SCROLL_STOP_ON_FLICK", PropertyBoolean, 1, 0, 1, false, true,
         "Stops scroll gesture whenever a flick occurs."},
        {SCROLL_GESTURE_MINIMUM_COMPARATIVE_DISTANCE, "SCROLL_GESTURE_MINIMUM_COMPARATIVE_DISTANCE", PropertyReal, 0.3,
         0, 1, false, true, "Minimum distance one finger must move compared to the other."},
        {SCROLL_INITIAL_ANGLE_SNAPPING, "SCROLL_INITIAL_ANGLE_SNAPPING", PropertyReal, 15, 0, 45, false, true,
         "Max angle in degrees deviation from orthogonal to report direction during tracking stage."},
    };

    explicit TwoFingerScrollRecognizer(GestureEngineImpl* engine);
    ~TwoFingerScrollRecognizer() override;

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    bool StartGesture(const TouchFramePtr& frame) override;
    void Resume(const TouchFramePtr& frame) override;
    eGestureId GestureId() const override { return GesturePanScroll; }
    // The vector is an output for the gestures that may still run beside this one, and the return
    // value tells whether the scroll claims exclusivity.
    bool IsExclusive(std::vector<eGestureId>& allowed) override;
    // A gesture that ends here has no frame report of its own to carry the news, so the extra
    // pointer lets the recognizer hand back a second GestureInfo.
    void OnGestureEvent(const TouchFramePtr& frame, const GestureInfo& result,
                        std::shared_ptr<GestureInfo>& extra) override;

private:
    // Lives for a single dispatch. The frame is held by reference, so the caller's pointer must
    // outlive the Context, while previous is a pointer of its own that a handler can replace
    // without touching the caller's.
    struct Context {
        const TouchFramePtr& frame;
        TouchFramePtr previous;
        // Stays null for events that bring no GestureInfo, so only code handling an event that
        // supplies it may dereference it. The same holds for extra.
        GestureInfo* info = nullptr;
        std::shared_ptr<GestureInfo>* extra = nullptr;
        // Starts as false, so a start request is refused unless a handler sets it.
        bool answer = false;
    };

    void Dispatch(eEvent event, Context& context);
    void HandleNoGesture(eEvent event, Context& context);
    void HandleTracking(eEvent event, Context& context);
    void HandleInProgress(eEvent event, Context& context);
    void HandleRequiresLiftOff(eEvent event, Context& context);
    void CommonResume(Context& context);
    void FrameTracking(Context& context);
    void FrameInProgress(Context& context);
    void StartInProgress(Context& context);
    void StopOnFlick(Context& context);

    void SetConfidence(double confidence);
    void ChangeState(eRecognizerState state, uint64_t time);
    void StartTracking();
    void StoreSnapshot(const TouchFramePtr& frame);
    // Changes the vector in place and leaves the recognizer untouched, so the caller must pass a
    // copy if it still needs the raw displacement.
    void FilterScrollDirection(vector2f& v) const;
    // Returns nothing and is not const, unlike EnsureAdjacentPoints, which gives a plain yes or no
    // and changes no member.
    void EnsureVerticalSpan(const TouchFramePtr& frame);
    bool EnsureAdjacentPoints(const TouchFramePtr& frame) const;
    void CalculateAngleAndDistance(const TouchFramePtr& frame, const TouchFramePtr& previous);
    double ScrollStarting(const TouchFramePtr& frame);
    void ReportGesture(const TouchFramePtr& frame, const TouchFramePtr& previous, GestureInfo& info,
                       eGestureStatus status);
    double Real(uint32_t id) const;
    int Int(uint32_t id) const;
    bool Bool(uint32_t id) const;

    double m_singleFingerTravel = 0.0;
    double m_vectorsAngle = kTwoThirdsPi;
    double m_frameDistance = 0.0;
    vector2f m_lastVelocity;
    int m_newFingerId = -1;
    LowPassFilter<vector2f, 4, Identity<vector2f>, WeightIncreasing> m_filter;
    TouchFramePtr m_snapshot;
    // Starts at -1, which no real distance can be, so the initial value stays distinct from a
    // travel of 0.
    double m_snapshotTravel = -1.0;
    double m_travelledDistance = 0.0;
    double m_travelFinger0 = 0.0;
    double m_travelFinger1 = 0.0;
    uint64_t m_trackingStartTime = 0;
    // Unsigned, so a decrement must be clamped at 0; going below would wrap to a huge value and
    // keep the non-exclusive period open.
    uint32_t m_nonExclusiveCountdown = 0;
    eGestureDirection m_lastDirection = directionNone;
    DirectionChangeStateMachine m_directionMachine;
};

} // namespace gesture
