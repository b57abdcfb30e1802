#pragma once
// The N-finger swipe along one axis of the surface. One implementation serves
// the horizontal and the vertical swipe; what differs between them is a
// SwipeAxis policy: the axis, the property table and its offsets, the state
// and trace names, the horizontal swipe mode (one swipe per touch, the same
// direction refused until all fingers lift), the vertical reversal reports
// (fewer than three fingers) and the vertical progress taken over from
// tracking (more than two fingers).
//
//   GESTURE_STATE_NONE --1..N fingers (any with extra fingers)--> tracking (gestureTracking)
//   tracking --0 fingers, too many--> GESTURE_STATE_NONE
//   tracking --StartGesture--> in progress
//   in progress --lifted, resting while moving for 100 ms, swipe-mode stop--> GESTURE_STATE_NONE
//   any --Resume--> GESTURE_STATE_NONE

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/ConditionChecker.h"
#include "CrossPlatform/GestureLibrary/NFingerSwipeBase.h"
#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

// Offsets from the recognizer's property id base; 0 where an axis lacks the property.
struct SwipePropertyOffsets {
    uint32_t enable;
    uint32_t extraFingers;
    uint32_t maxOneFinger;
    uint32_t maxOneTwoFinger;
    uint32_t maxOneTwoThreeFinger;
    uint32_t confidence;
    uint32_t minimumSignificantMotion;
    uint32_t minimumDistanceForAngle;
    uint32_t angleTolerance;
    uint32_t confidenceThreshold;
    uint32_t thresholdBoost;
    uint32_t resetIfResting;
    uint32_t minimumFingerDisplacement;
    uint32_t worstAngle;
    uint32_t swipeMode;                     // horizontal only
    uint32_t continuousMode;                // vertical only
    uint32_t minimumDistanceToChangeDirection;
    uint32_t upEnable;
    uint32_t downEnable;
    uint32_t stopTrackingIfAnyResting;
};

struct SwipeAxis {
    bool horizontal;
    const char* className;  // of the constructor's trace line
    const char* stateNames[3];
    std::span<const PropertySpec> properties;  // ids are offsets; names and descriptions hold "%d"
    SwipePropertyOffsets offsets;
    const char* startTrackingTrace;
    const char* resumeTrace;
    const char* distanceTooSmallTrace;
    const char* angleFactorTrace;
    // Whether the finger-count factor tests n fingers of an N-finger swipe (n = 2 or 3).
    bool (*countTestApplies)(int n, uint64_t fingers);
};

extern const SwipeAxis kHorizontalSwipeAxis;
extern const SwipeAxis kVerticalSwipeAxis;

// The states and events of NFingerSwipeRecognizer's machine. The trace names a
// swipe by its class (GetClassName) and its states by its axis (SwipeAxis::stateNames);
// kName and StateName are what the states are called apart from an axis.
struct NFingerSwipeRecognizerMachine {
    static constexpr const char* kName = "NFingerSwipeRecognizer";
    enum eRecognizerState : uint32_t { GESTURE_STATE_NONE = 0, GESTURE_STATE_TRACKING = 1, GESTURE_STATE_INPROGRESS = 2 };
    enum eEvent : uint32_t { FrameEvent, StartEvent, ResumeEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

class NFingerSwipeRecognizer : public RecognizerMachine<NFingerSwipeRecognizerMachine, NFingerSwipeBase> {
public:
    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    void Resume(const TouchFramePtr& frame) override;
    bool StartGesture(const TouchFramePtr& frame) override;
    eGestureId GestureId() const override { return GestureNone; }
    bool IsExclusive(std::vector<eGestureId>& allowed) override;
    void StartTracking() override;

    virtual bool IsGestureEnabled() const = 0;
    virtual void HandleGestureStateTracking(const TouchFramePtr& current, const TouchFramePtr& previous,
                                            GestureInfo& info);
    virtual void ReportGesture(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info,
                               eGestureStatus status);
    virtual TouchFramePtr RejectFingers(const TouchFramePtr& frame) { return frame; }

    void SetConfidence(double confidence);
    void ChangeState(eRecognizerState state, uint64_t timeStamp);

    const SwipeAxis& Axis() const { return m_axis; }
    // The state's name on this swipe's axis.
    const char* StateName(eRecognizerState state) const { return m_axis.stateNames[state]; }
    double Progress() const { return m_progress; }
    eGestureDirection Direction() const { return m_direction; }
    eGestureDirection ProhibitedDirection() const { return m_prohibitedDirection; }
    uint64_t TrackingStartTime() const { return m_trackingStartTime; }
    uint32_t PropertyId(uint32_t offset) const { return static_cast<uint32_t>(PropertyIdBase()) + offset; }

protected:
    NFingerSwipeRecognizer(GestureEngineImpl* engine, uint64_t fingers, eGestureId gesture, int propertyIdBase,
                           const SwipeAxis& axis);

    template <class T>
    T Property(uint32_t offset) const;
    // Ends the swipe from outside the frame handlers (another gesture stopped it).
    void EndWithoutFrame();

private:
    struct Context {
        const TouchFramePtr& frame;
        GestureInfo* info;
        TouchFramePtr previous;
        bool answer = false;
    };

    void Dispatch(eEvent event, Context& context);
    void HandleNone(eEvent event, Context& context);
    void HandleTracking(eEvent event, Context& context);
    void HandleInProgress(eEvent event, Context& context);
    void CommonResume(Context& context);
    const char* TraceName() const override { return GetClassName(); }
    const char* TraceStateName(eRecognizerState state) const override { return StateName(state); }

    void StateNone(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info);
    void HorizontalProgress(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info);
    void VerticalProgress(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info);
    void ResetProhibitedDirection(int n, int m);
    void UpdateHorizontalDirection(eGestureStatus status);
    void ApplyAxisFilter(vector2f& d);
    double FingerCountFactor(int n) const;
    bool RestingAndMovingConfirmed(const TouchFramePtr& current);

    const SwipeAxis& m_axis;
    double m_progress = 0.0;
    LowPassFilter<double, 4, Identity<double>, WeightIncreasing> m_progressFilter;
    LowPassFilter<vector2f, 4, Identity<vector2f>, WeightIncreasing> m_deltaFilter;
    eGestureDirection m_direction = directionNone;
    eGestureDirection m_prohibitedDirection = directionNone;
    double m_sameDirectionDistance = 0.0;
    LowPassFilter<double, 4, Identity<double>, WeightIncreasing> m_reversalFilter;
    bool m_startReported = false;
    double m_axisDisplacement = 0.0;
    double m_travel = 0.0;
    vector2f m_velocity;
    vector2f m_restingDisplacement;
    ConditionChecker<100u> m_restingAndMovingChecker;
    ConditionChecker<200u> m_allRestingChecker;
    bool m_stopRequested = false;
    uint64_t m_trackingStartTime = 0;
    bool m_reversalMode = false;
    bool m_progressFromTracking = false;
};

// The horizontal swipe: the policy of the x axis.
class NFingerHorzSwipeRecognizer : public NFingerSwipeRecognizer {
protected:
    NFingerHorzSwipeRecognizer(GestureEngineImpl* engine, uint64_t fingers, eGestureId gesture, int propertyIdBase)
        : NFingerSwipeRecognizer(engine, fingers, gesture, propertyIdBase, kHorizontalSwipeAxis) {}
};

// The vertical swipe: the policy of the y axis.
class NFingerVertSwipeRecognizer : public NFingerSwipeRecognizer {
protected:
    NFingerVertSwipeRecognizer(GestureEngineImpl* engine, uint64_t fingers, eGestureId gesture, int propertyIdBase)
        : NFingerSwipeRecognizer(engine, fingers, gesture, propertyIdBase, kVerticalSwipeAxis) {}
};

// Registers a swipe table with "%d" filled by the finger count.
void RegisterSwipeProperties(GestureEngineImpl* engine, eGestureId owner, std::span<const PropertySpec> table,
                             uint32_t idBase, uint64_t fingers);
// A "%d" template filled with the finger count; other '%' signs stay as they are.
std::string FillFingerCount(const char* text, uint64_t fingers);

} // namespace gesture
