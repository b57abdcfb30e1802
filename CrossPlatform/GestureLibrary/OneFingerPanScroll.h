#pragma once
// Scrolling and panning with one finger on a touch mouse while the mouse
// itself stays still. Keeps its own verdict on rejected fingers while in
// progress, refuses to track while the mouse moves, clicks or is lifted,
// smooths its direction over the accumulated motion, can stop after each
// horizontal stroke (swipe mode) and damps runs of tiny motions. The name
// word and id base given to the constructor form its property names and ids,
// so a derived recognizer can reuse it under its own names.
//
//   NoGesture --1 finger--> TrackingOneFingerPanScroll --StartGesture--> InProgress
//   InProgress --0 fingers / resting while the mouse moves / swipe stroke / flick--> NoGesture (gestureStopped)

#include <cstdint>
#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/ConditionChecker.h"
#include "CrossPlatform/GestureLibrary/DirectionChangeStateMachine.h"
#include "CrossPlatform/GestureLibrary/GestureEventSink.h"
#include "CrossPlatform/GestureLibrary/LowPassFilter.h"
#include "CrossPlatform/GestureLibrary/PropertyChangeSink.h"
#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"
#include "CrossPlatform/GestureLibrary/TimedBool.h"

namespace gesture {

// The states and events of OneFingerPanScroll's machine.
struct OneFingerPanScrollMachine {
    static constexpr const char* kName = "OneFingerPanScroll";
    enum eRecognizerState : uint32_t { NoGesture = 0, TrackingOneFingerPanScroll = 1, InProgress = 2 };
    enum eEvent : uint32_t { FrameEvent, StartEvent, ResumeEvent, FlickEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

class OneFingerPanScroll : public RecognizerMachine<OneFingerPanScrollMachine>, public GestureEventSink, public PropertyChangeSink {
public:
    // Offsets from the id base.
    enum ePropertyOffset : uint32_t {
        GestureEnable = 0,
        Confidence = 1,
        ConfidenceThresholdValue = 2,
        ExtraFingersMode = 3,
        MinimumSignificantMotion = 4,
        AngleSnapping = 5,
        Horizontal = 6,
        Vertical = 7,
        ConfidenceThresholdValueBoost = 8,
        SwipeModeHorizontal = 9,
        MinimumDistanceForAngle = 10,
        NoTrackingBadConditions = 11,
        InitialAngleSnapping = 12,
        ThresholdFilter = 13,
    };
    static constexpr PropertySpec kProperties[] = {
        {GestureEnable, "ONE_FINGER_%s_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, false,
         "Enables the one finger %s gesture."},
        {Confidence, "ONE_FINGER_%s_CONFIDENCE", PropertyReal, 0, 0, 0.2, true, true, "One finger %s confidence."},
        {ConfidenceThresholdValue, "ONE_FINGER_%s_CONFIDENCE_THRESHOLD_VALUE", PropertyReal, 0.05, 0, 1, false, true,
         "One finger %s confidence threshold value."},
        {ExtraFingersMode, "ONE_FINGER_%s_EXTRA_FINGERS_MODE", PropertyBoolean, 0, 0, 1, true, false,
         "Enables extra fingers to start the one finger %s gesture."},
        {MinimumSignificantMotion, "ONE_FINGER_%s_MINIMUM_SIGNIFICANT_MOTION", PropertyReal, 0.002, 0, 1, false, true,
         "Minimum amount of motion (distance) to start increasing %s confidence value."},
        {InitialAngleSnapping, "ONE_FINGER_%s_INITIAL_ANGLE_SNAPPING", PropertyReal, 45, 0, 45, false, true,
         "Max angle in degrees deviation from orthogonal to initially report direction (%s)."},
        {AngleSnapping, "ONE_FINGER_%s_ANGLE_SNAPPING", PropertyReal, 15, 0, 45, false, true,
         "Max angle in degrees deviation from orthogonal to report direction (%s)."},
        {Horizontal, "ONE_FINGER_%s_HORIZONTAL", PropertyBoolean, 1, 0, 1, true, false,
         "Enables panning horizontally with one finger (%s)."},
        {Vertical, "ONE_FINGER_%s_VERTICAL", PropertyBoolean, 1, 0, 1, true, false,
         "Enables scrolling vertically with one finger (%s)."},
        {ConfidenceThresholdValueBoost, "ONE_FINGER_%s_CONFIDENCE_THRESHOLD_VALUE_BOOST", PropertyReal, 1, 0, 10, false,
         true, "One finger %s confidence threshold value boost (multiplication factor, defaults to 1.0)."},
        {SwipeModeHorizontal, "ONE_FINGER_%s_SWIPE_MODE_HORIZONTAL", PropertyBoolean, 0, 0, 1, true, true,
         "One finger (%s) horizontal swiping mode."},
        {MinimumDistanceForAngle, "ONE_FINGER_%s_MINIMUM_DISTANCE_FOR_ANGLE", PropertyReal, 0.002, 0, 1, false, true,
         "One finger %s: minimum distance required to calculate a meaningful angle."},
        {NoTrackingBadConditions, "ONE_FINGER_%s_NOTRACKING_BADCONDITIONS", PropertyBoolean, 1, 0, 1, false, true,
         "Do not allow one finger %s gesture to start tracking when bad conditions (move, click, lift) occur."},
        {ThresholdFilter, "ONE_FINGER_%s_THRESHOLD_FILTER", PropertyReal, 0.002, 0, 1, false, true,
         "One finger %s: threshold filter (minimum significant distance to be reported while scrolling)."},
    };

    OneFingerPanScroll(GestureEngineImpl* engine, eGestureId gesture, const std::string& nameWord, uint32_t idBase);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    bool StartGesture(const TouchFramePtr& frame) override;
    void Resume(const TouchFramePtr& frame) override;
    eGestureId GestureId() const override { return Gesture1FingerPanScroll; }
    bool IsExclusive(std::vector<eGestureId>& allowed) override;
    void OnGestureEvent(const TouchFramePtr& frame, const GestureInfo& result,
                        std::shared_ptr<GestureInfo>& extra) override;
    void OnPropertyChange(const SEngineProperty& property) override;
    virtual void FilterDirection(vector2f& v);
    virtual void ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status);

    double ConfidenceValue() const { return m_confidence; }
    double ThresholdFilterValue() const { return m_thresholdFilter; }

protected:
    uint32_t Id(ePropertyOffset offset) const { return m_idBase + offset; }

private:
    struct Context {
        const TouchFramePtr& frame;
        GestureInfo* info = nullptr;
        std::shared_ptr<GestureInfo>* extra = nullptr;
        bool answer = false;
    };

    void Dispatch(eEvent event, Context& context);
    void HandleNoGesture(eEvent event, Context& context);
    void HandleTracking(eEvent event, Context& context);
    void HandleInProgress(eEvent event, Context& context);
    void CommonResume(Context& context);
    void FrameNoGesture(Context& context);
    void FrameTracking(Context& context);
    void FrameInProgress(Context& context);
    void Start(Context& context);

    TouchFramePtr RejectFingers(const TouchFramePtr& frame);
    void StartTracking();
    void SetConfidence(double confidence);
    void ResetProhibitedDirection(int n, int p);
    double Real(ePropertyOffset offset) const;
    bool Bool(ePropertyOffset offset) const;

    vector2f m_lastVelocity;
    int m_smallMotionCount = 0;
    double m_thresholdFilter = 0.1;
    LowPassFilter<double, 4, Identity<double>, WeightIncreasing> m_xFilter;
    LowPassFilter<double, 4, Identity<double>, WeightIncreasing> m_yFilter;
    LowPassFilter<vector2f, 6, Identity<vector2f>, WeightConstant> m_directionFilter;
    double m_averageAngle = 0.0;
    std::vector<int> m_rejectedFingers;
    vector2f m_accumulatedCentroid;
    vector2f m_accumulatedMotion;
    ConditionChecker<50u> m_inProgressResting;
    ConditionChecker<100u> m_trackingResting;
    eGestureDirection m_lastDirection = directionNone;
    eGestureDirection m_prohibitedDirection = directionNone;
    bool m_stopAtNextFrame = false;
    TimedBool m_clickMemory;
    uint32_t m_idBase;
    DirectionChangeStateMachine m_directionMachine;
};

} // namespace gesture
