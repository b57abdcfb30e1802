#pragma once
// Two fingers spreading or pinching (zoom). Tracking builds a confidence from
// how radially the fingers move apart or together; in progress it reports the
// smoothed relative change of the finger distance as the zoom factor. Fingers
// leaving the surface over an edge hold the zoom for a while (the temporary
// zoom lock) with synthetic points in their place, so the user can re-grip.
//
//   NoGesture --1 or 2 fingers--> TrackingTwoFingerZoom --StartGesture(2 and 2 fingers)--> InProgress
//   TrackingTwoFingerZoom --0, >2, or 2 then 1 fingers--> NoGesture
//   InProgress --<=1 finger after an edge exit--> InProgressFingersTemporarilyLeft
//   InProgress --<=1 finger otherwise--> TrackingTwoFingerZoom or NoGesture       (gestureStopped)
//   InProgressFingersTemporarilyLeft --2 or more fingers--> InProgress
//   InProgressFingersTemporarilyLeft --lock expired--> TrackingTwoFingerZoom or NoGesture (gestureStopped)

#include <array>
#include <cstdint>
#include <vector>

#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/LowPassFilter.h"
#include "CrossPlatform/GestureLibrary/MotionVectorTracker.h"
#include "CrossPlatform/GestureLibrary/NFingerEdgeExitTracker.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

// The states and events of TwoFingerZoomRecognizer's machine.
struct TwoFingerZoomRecognizerMachine {
    static constexpr const char* kName = "TwoFingerZoomRecognizer";
    enum eRecognizerState : uint32_t {
        NoGesture = 0,
        TrackingTwoFingerZoom = 1,
        InProgress = 2,
        InProgressFingersTemporarilyLeft = 3,
    };
    enum eEvent : uint32_t { FrameEvent, StartEvent, ResumeEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

class TwoFingerZoomRecognizer : public RecognizerMachine<TwoFingerZoomRecognizerMachine> {
public:
    enum ePropertyId : uint32_t {
        ZOOM_GESTURE_LOCKED = 101,
        ZOOM_GESTURE_ENABLE = 105,
        ZOOM_CONFIDENCE = 106,
        ZOOM_DISPLACEMENT_ANGLE = 108,
        ZOOM_SINGLE_FINGER_DISTANCE = 109,
        ZOOM_CONFIDENCE_THRESHOLD_VALUE = 110,
        ZOOM_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE = 111,
        ZOOM_GESTURE_MINIMUM_COMPARATIVE_DISTANCE = 112,
        ZOOM_INCLUDE_REJECTEDTHUMB_DURATION = 113,
        ZOOM_NONEXCLUSIVE_DURATION = 114,
        ZOOM_MAXIMUM_DEVIATION_ANGLE = 115,
        ZOOM_GESTURE_MINIMUM_COMPARATIVE_DISTANCE_OVERALL = 116,
        ZOOM_GESTURE_TEMPORARY_ZOOMLOCK_TIMEOUT = 117,
        ZOOM_GESTURE_EXITDISTANCE_FROM_EDGE = 118,
        ZOOM_GESTURE_MINIMUM_EXIT_VELOCITY = 119,
    };
    static constexpr PropertySpec kProperties[] = {
        {ZOOM_GESTURE_LOCKED, "ZOOM_GESTURE_LOCKED", PropertyBoolean, 1, 0, 1, false, true,
         "Whether the zoom gesture is exclusive or not."},
        {ZOOM_GESTURE_ENABLE, "ZOOM_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1, true, false,
         "Enables the zoom gesture."},
        {ZOOM_SINGLE_FINGER_DISTANCE, "ZOOM_SINGLE_FINGER_DISTANCE", PropertyReal, 0.01, 0.0, 1.0, false, true,
         "Max expected single finger travel before second finger arrives."},
        {ZOOM_CONFIDENCE_THRESHOLD_VALUE, "ZOOM_CONFIDENCE_THRESHOLD_VALUE", PropertyReal, 0.01, 0.0, 100.0, false,
         true, "Min required distance before zoom gesture can be detected."},
        {ZOOM_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE, "ZOOM_GESTURE_MINIMUM_DISTANCE_FOR_ANGLE", PropertyReal,
         0.0007083333333333334, 0.0, 1.0, false, true,
         "Minimum distance to perform angle calculations between displacement vectors."},
        {ZOOM_GESTURE_MINIMUM_COMPARATIVE_DISTANCE, "ZOOM_GESTURE_MINIMUM_COMPARATIVE_DISTANCE", PropertyReal, 0.35,
         0.0, 1.0, false, true, "Minimum distance one finger must move compared to the other."},
        {ZOOM_INCLUDE_REJECTEDTHUMB_DURATION, "ZOOM_INCLUDE_REJECTEDTHUMB_DURATION", PropertyInteger, 0, 0, 1000, false,
         true, "Duration from now for which rejected thumb will be included while tracking."},
        {ZOOM_NONEXCLUSIVE_DURATION, "ZOOM_NONEXCLUSIVE_DURATION", PropertyInteger, 100, 0, 1000, false, true,
         "Duration in ms during which gestures with higher number of fingers may take over after zooming starts."},
        {ZOOM_MAXIMUM_DEVIATION_ANGLE, "ZOOM_MAXIMUM_DEVIATION_ANGLE", PropertyReal, 1.3962634015954636, 0.0,
         3.141592653589793, false, true,
         "Maximum deviation angle measured between displacement vectors and radius vectors"},
        {ZOOM_DISPLACEMENT_ANGLE, "ZOOM_DISPLACEMENT_ANGLE", PropertyReal, 0.0, 0.0, 3.141592653589793, false, true,
         "Zoom gesture, angle between displacement vectors."},
        {ZOOM_GESTURE_MINIMUM_COMPARATIVE_DISTANCE_OVERALL, "ZOOM_GESTURE_MINIMUM_COMPARATIVE_DISTANCE_OVERALL",
         PropertyReal, 0.4, 0.0, 1.0, false, true,
         "Minimum distance one finger must move compared to the other over the whole tracking phase."},
        {ZOOM_GESTURE_TEMPORARY_ZOOMLOCK_TIMEOUT, "ZOOM_GESTURE_TEMPORARY_ZOOMLOCK_TIMEOUT", PropertyInteger, 1000, 0,
         10000, false, true, "Duration in milliseconds after temporary zoom lock expires."},
        {ZOOM_GESTURE_EXITDISTANCE_FROM_EDGE, "ZOOM_GESTURE_EXITDISTANCE_FROM_EDGE", PropertyReal, 0.05, 0.0, 1.0,
         false, true, "Distance from edge where a finger is considered exiting when lifted."},
        {ZOOM_GESTURE_MINIMUM_EXIT_VELOCITY, "ZOOM_GESTURE_MINIMUM_EXIT_VELOCITY", PropertyReal, 0.025, 0.0, 10.0,
         false, true,
         "Minimum exit velocity when finger exits touch pad to temporarily hold zoom lock operation."},
        {ZOOM_CONFIDENCE, "ZOOM_CONFIDENCE", PropertyReal, 0.0, 0.0, 0.2, true, true, "Zoom gesture confidence value."},
    };

    explicit TwoFingerZoomRecognizer(GestureEngineImpl* engine);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    void Block() override;
    void Resume(const TouchFramePtr& frame) override;
    bool StartGesture(const TouchFramePtr& frame) override;
    eGestureId GestureId() const override { return Gesture2FingerSpreadPinch; }
    bool IsExclusive(std::vector<eGestureId>& allowed) override;

private:
    static constexpr int16_t kFreeSlot = static_cast<int16_t>(0xFFFF);

    void Dispatch(eEvent event, Context& context);
    void HandleNoGesture(eEvent event, Context& context);
    void HandleTracking(eEvent event, Context& context);
    void HandleInProgress(eEvent event, Context& context);
    void HandleFingersTemporarilyLeft(eEvent event, Context& context);
    void CommonStart(Context& context);
    void CommonResume(Context& context);

    // The frames a state works on: clones with the rejected fingers put back where it includes them.
    void FramesToWorkOn(const TouchFramePtr& frame, TouchFramePtr& current, TouchFramePtr& previous);
    TouchFramePtr WithRejectedFingers(const TouchFramePtr& frame) const;

    void SetConfidence(double confidence);
    void StartTracking();
    void DropToNoGesture();
    void StopGesture(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info);
    void LockCheck(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info);
    double ZoomStartFactor(const TouchFramePtr& current, const TouchFramePtr& previous);
    double ThresholdMultiplier(const TouchFramePtr& current) const;
    void Report(const TouchFramePtr& current, const TouchFramePtr& previous, GestureInfo& info,
                eGestureStatus status);
    void StoreInitialPoints(const TouchFramePtr& current);

    void StoreExitedPoints(const TouchFramePtr& previous, const std::vector<int>& exitedIds);
    void AddExitedPoints(const TouchFramePtr& frame, bool registerSynthetic) const;
    void RemoveReturnedFinger(const TouchFramePtr& current, const TouchFramePtr& previous);
    void FreeExitedPoints();

    LowPassFilter<double, 4, Identity<double>, WeightIncreasing> m_factorFilter;
    double m_singleFingerTravel = 0.0;
    MotionVectorTracker m_motionTracker;
    double m_combinedFactor = 0.0;
    const TouchFrame* m_motionReference = nullptr;
    std::array<TouchPoint, 2> m_initialPoints{};
    uint32_t m_nonExclusiveCountdown = 0;
    NFingerEdgeExitTracker m_edgeExitTracker;
    std::array<TouchPoint, 3> m_exitedPoints{};
    uint64_t m_fingersLeftTime = 0;
};

} // namespace gesture
