#pragma once
// A short tap of one more finger while N - 1 fingers stay down: the N-th
// finger comes down, stays briefly without travelling and lifts. N = 1 is
// tap-to-click; N = 3 and 4 tap during two- and three-finger gestures. The
// running confidence is published through an engine property.
//
//   NoGesture --N-1 fingers--> TrackingLastFingerTap --one finger added--> LastFingerDown
//   LastFingerDown --lifted in time, little travel--> tap (reported at once, or after a wait in LastFingerUp)
//   LastFingerDown --too thick / fast / slow / far--> TrackingLastFingerTap
//   any --button pressed or released--> RequiresLiftOff --swallowed, lifted--> NoGesture (N = 1: tracking)

#include <cstdint>
#include <vector>

#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"

namespace gesture {

// The states and events of LastFingerTap's machine.
struct LastFingerTapMachine {
    static constexpr const char* kName = "LastFingerTap";
    enum eRecognizerState : uint32_t {
        NoGesture = 0,
        TrackingLastFingerTap = 1,
        LastFingerDown = 2,
        LastFingerUp = 3,
        RequiresLiftOff = 4,
    };
    enum eEvent : uint32_t { FrameEvent, StartEvent, ResumeEvent, ResetEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

class LastFingerTap : public RecognizerMachine<LastFingerTapMachine> {
public:
    struct PropertyIds {
        uint32_t minimumTrackingTime;
        uint32_t minimumTapTime;
        uint32_t maximumTapTime;
        uint32_t maximumDistance;
        uint32_t thickness;
        uint32_t confidence;  // kNoConfidenceProperty: not published
        uint32_t timeBeforeReporting;
        uint32_t swallowTime;
    };
    static constexpr uint32_t kNoConfidenceProperty = static_cast<uint32_t>(-1);

    LastFingerTap(GestureEngineImpl* engine, uint64_t fingers, const PropertyIds& ids, bool reportAsTracking);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) override;
    void Resume(const TouchFramePtr& frame) override;
    bool StartGesture(const TouchFramePtr& frame) override;
    eGestureId GestureId() const override { return GestureNone; }
    bool IsExclusive(std::vector<eGestureId>&) override { return false; }
    void Reset() override;
    virtual const char* GetRecognizerClassName() const = 0;

protected:
    // Starts in the tracking state (the one-finger tap: no finger is already N - 1 fingers).
    void BeginTracking();

private:
    struct Context {
        const TouchFramePtr& frame;
        GestureInfo* result;
        bool answer = true;
    };

    void Dispatch(eEvent event, Context& context);
    void HandleNoGesture(eEvent event, Context& context);
    void HandleTracking(eEvent event, Context& context);
    void HandleLastFingerDown(eEvent event, Context& context);
    void HandleLastFingerUp(eEvent event, Context& context);
    void HandleRequiresLiftOff(eEvent event, Context& context);
    void CommonStart(Context& context);
    void CommonResume(Context& context);
    void CommonReset();

    void FrameNoGesture(const TouchFramePtr& frame);
    void FrameTracking(const TouchFramePtr& frame, GestureInfo& result);
    void FrameLastFingerDown(const TouchFramePtr& frame, GestureInfo& result);
    void FrameLastFingerUp(const TouchFramePtr& frame, GestureInfo& result);
    void FrameRequiresLiftOff(const TouchFramePtr& frame, GestureInfo& result);

    void ChangeState(eRecognizerState state, const TouchFramePtr& frame);
    void SetConfidence(double value);
    void StartTracking();
    void StoreTapCoordinates(const TouchFramePtr& frame);
    bool TooThick(const TouchPoint& point) const;
    void FillTap(GestureInfo& result) const;

    uint64_t m_trackingStartTime = 0;
    uint64_t m_lastFingerDownTime = 0;
    uint64_t m_tapTime = 0;
    int m_nLastFingerId = -1;
    double m_tapX = 0.0;
    double m_tapY = 0.0;
    uint64_t m_fingers;
    PropertyIds m_ids;
    double m_lastFingerTravel = 0.0;
    bool m_bReportAsTracking;
    bool m_bTapReported = false;
    uint64_t m_requiresLiftOffTime = 0;
    bool m_bInertiaScrollingInProgressWhenLastFingerAdded = false;
};

} // namespace gesture
