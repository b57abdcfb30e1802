#pragma once
// One finger landing in a band along the left, right or top edge of the
// surface and swiping inward. Tracking builds a confidence from the inward
// travel, weighted by the finger's filtered speed; the reported threshold is
// the minimum distance. Once started the gesture runs while exactly one finger
// is down. A finger sliding into a band from outside, or wandering too far
// from its edge before the start, waits for all fingers to lift. Gesture id,
// property id base and name prefix come from the concrete class.
//
//   NoGesture --1 finger in an enabled band, start allowed--> Tracking (gestureTracking)
//   NoGesture --1 finger entering a band from outside--> RequiresLiftOff
//   Tracking --beyond the tracking band--> RequiresLiftOff
//   Tracking --not 1 finger--> NoGesture
//   Tracking --StartGesture--> InProgress (flicks off)
//   InProgress --not 1 finger--> NoGesture (gestureStopped, others resumed, flicks on)
//   RequiresLiftOff --no fingers--> NoGesture
//   blocked --Resume--> NoGesture

#include <cstdint>
#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/LowPassFilter.h"
#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

// The states and events of OneFingerEdgeRecognizer's machine.
struct OneFingerEdgeRecognizerMachine {
    static constexpr const char* kName = "OneFingerEdgeRecognizer";
    enum eRecognizerState : uint32_t { NoGesture = 0, Tracking = 1, InProgress = 2, RequiresLiftOff = 3 };
    enum eEvent : uint32_t { FrameEvent, StartEvent, ResumeEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

class OneFingerEdgeRecognizer : public RecognizerMachine<OneFingerEdgeRecognizerMachine> {
public:
    // Offsets from the id base.
    enum ePropertyOffset : uint32_t {
        Confidence = 1,
        LeftWidth = 2,
        RightWidth = 3,
        TopWidth = 4,
        MinimumDistance = 5,
        DistanceToRiseConfidence = 6,
        RightEnabled = 7,
        LeftEnabled = 8,
        TopEnabled = 9,
        MinimumVelocity = 10,
        TopMinimumVelocity = 11,
        MaximumWidth = 12,
        TopDistanceToRiseConfidence = 13,
    };
    // Registered in this order; "%s" is the name prefix.
    static constexpr PropertySpec kProperties[] = {
        {Confidence, "ONE_FINGER_%sEDGE_CONFIDENCE", PropertyReal, 0, 0, 0.2, true, true,
         "One finger edge gesture confidence (%s)."},
        {LeftWidth, "ONE_FINGER_%sEDGE_LEFT_WIDTH", PropertyReal, 0.08, 0, 1, false, true,
         "Width of area where a 1 finger left edge swipe can start (%s)."},
        {RightWidth, "ONE_FINGER_%sEDGE_RIGHT_WIDTH", PropertyReal, 0.08, 0, 1, false, true,
         "Width of area where a 1 finger right edge swipe can start (%s)."},
        {TopWidth, "ONE_FINGER_%sEDGE_TOP_WIDTH", PropertyReal, 0.08, 0, 1, false, true,
         "Width of area where a 1 finger top edge swipe can start (%s)."},
        {MinimumDistance, "ONE_FINGER_%sEDGE_MINIMUM_DISTANCE", PropertyReal, 0.029850746268656716, 0, 1, false, true,
         "Minimum traveled distance to initiate a swipe (%s)."},
        {DistanceToRiseConfidence, "ONE_FINGER_%sEDGE_DISTANCE_TO_RISE_CONFIDENCE", PropertyReal, 0.02, 0, 1, false,
         true, "Traveled distance after which confidence rises sharply (%s)."},
        {TopDistanceToRiseConfidence, "ONE_FINGER_%sEDGE_TOP_DISTANCE_TO_RISE_CONFIDENCE", PropertyReal, 0.02, 0, 1,
         false, true, "Traveled distance after which confidence rises sharply for top edge swipe (%s)."},
        {RightEnabled, "ONE_FINGER_%sEDGE_RIGHT_ENABLED", PropertyBoolean, 1, 0, 1, true, false,
         "One finger right edge gesture enabled (%s)."},
        {LeftEnabled, "ONE_FINGER_%sEDGE_LEFT_ENABLED", PropertyBoolean, 1, 0, 1, true, true,
         "One finger left edge gesture enabled (%s)."},
        {TopEnabled, "ONE_FINGER_%sEDGE_TOP_ENABLED", PropertyBoolean, 1, 0, 1, true, true,
         "One finger top edge gesture enabled (%s)."},
        {MinimumVelocity, "ONE_FINGER_%sEDGE_MINIMUM_VELOCITY", PropertyReal, 1.2, 0, 10, false, true,
         "Minimum velocity to easily start one finger edge swipe (%s)."},
        {TopMinimumVelocity, "ONE_FINGER_%sEDGE_TOP_MINIMUM_VELOCITY", PropertyReal, 1.2, 0, 10, false, true,
         "Minimum velocity to easily start one finger top edge swipe (%s)."},
        {MaximumWidth, "ONE_FINGER_%sEDGE_MAXIMUM_WIDTH", PropertyReal, 0.16, 0, 20, false, true,
         "Maximum width from the edge after which gesture gives up (%s)."},
    };

    OneFingerEdgeRecognizer(GestureEngineImpl* engine, eGestureId gesture, uint32_t idBase, const std::string& prefix);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    void Resume(const TouchFramePtr& frame) override;
    bool StartGesture(const TouchFramePtr& frame) override;
    eGestureId GestureId() const override { return m_gesture; }
    bool IsExclusive(std::vector<eGestureId>& allowed) override;

    // The frame the recognizer counts (the frame itself here).
    virtual TouchFramePtr RejectFingers(const TouchFramePtr& frame);
    virtual bool CanStartTracking(const TouchFramePtr& frame, eGestureDirection direction);
    virtual void ReportGesture(const TouchFramePtr& frame, const TouchFramePtr& previous, GestureInfo& info,
                               eGestureStatus status);
    // True when the filtered frame does not hold exactly one point.
    virtual bool ShouldStopGesture(const TouchFramePtr& frame, const TouchFramePtr& previous,
                                   const TouchFramePtr& filtered);

    void SetConfidence(double confidence);
    bool IsPointInLeftEdge(const TouchPoint& point) const;
    bool IsPointInRightEdge(const TouchPoint& point) const;
    bool IsPointInTopEdge(const TouchPoint& point) const;

    double ConfidenceValue() const { return m_confidence; }
    eGestureDirection Direction() const { return m_direction; }
    double FilteredSpeed() const { return m_filteredSpeed; }
    double XExtent() const { return m_xExtent; }
    double YExtent() const { return m_yExtent; }
    uint32_t Id(ePropertyOffset offset) const { return m_idBase + offset; }

protected:
    void CalculateVelocity(const TouchFramePtr& frame, const TouchFramePtr& previous);
    void StartTracking();
    void SetState(eRecognizerState state) { m_state = state; }
    double Real(ePropertyOffset offset) const;
    bool Bool(ePropertyOffset offset) const;

private:
    void Dispatch(eEvent event, Context& context);
    void HandleNoGesture(eEvent event, Context& context);
    void HandleTracking(eEvent event, Context& context);
    void HandleInProgress(eEvent event, Context& context);
    void HandleRequiresLiftOff(eEvent event, Context& context);
    void CommonResume();
    bool Start(const TouchFramePtr& frame);

    void FrameNoGesture(const TouchFramePtr& cur, const TouchFramePtr& prev, GestureInfo& info);
    void FrameTracking(const TouchFramePtr& cur, const TouchFramePtr& prev, GestureInfo& info);
    void FrameInProgress(const TouchFramePtr& frame, const TouchFramePtr& cur, const TouchFramePtr& prev,
                         GestureInfo& info);
    void ComputeExtents();
    bool InBand(eGestureDirection direction, const TouchPoint& point) const;

    eGestureDirection m_direction = directionNone;
    LowPassFilter<double, 3, Identity<double>, WeightIncreasing> m_speedFilter;
    double m_filteredSpeed = 0.0;
    double m_xExtent = 0.0;
    double m_yExtent = 0.0;
    uint32_t m_idBase;
    eGestureId m_gesture;
};

} // namespace gesture
