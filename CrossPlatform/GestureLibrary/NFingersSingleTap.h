#pragma once
// A single tap with exactly N fingers: put down, lifted within a time window
// and with little travel, then kept off the surface long enough that it cannot
// be the first half of a double tap.
//
//   NoGesture --N fingers added--> TrackingNFingersSingleTap --lifted in window--> AllFingersUp
//   AllFingersUp --up for the maximum up time--> candidate --StartGesture--> NoGesture (stop next frame)
//   too many fingers / held too long / touched during the wait / button --> RequiresLiftOff --lifted--> NoGesture

#include <cstdint>
#include <map>
#include <vector>

#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/TapFingerTravel.h"

namespace gesture {

// The states and events of NFingersSingleTap's machine.
struct NFingersSingleTapMachine {
    static constexpr const char* kName = "NFingersSingleTap";
    enum eRecognizerState : uint32_t {
        NoGesture = 0,
        TrackingNFingersSingleTap = 1,
        AllFingersUp = 2,
        RequiresLiftOff = 3,
    };
    enum eEvent : uint32_t { FrameEvent, StartEvent, ResumeEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

class NFingersSingleTap : public RecognizerMachine<NFingersSingleTapMachine> {
public:
    struct PropertyIds {
        uint32_t minimumDownTime;
        uint32_t maximumDownTime;
        uint32_t maximumUpTime;
        uint32_t enable;
        uint32_t maximumDistance;
    };

    NFingersSingleTap(GestureEngineImpl* engine, uint64_t fingers, const PropertyIds& ids);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) override;
    void Resume(const TouchFramePtr& frame) override;
    bool StartGesture(const TouchFramePtr& frame) override;
    bool IsExclusive(std::vector<eGestureId>&) override { return false; }
    virtual const char* GetRecognizerClassName() const = 0;

private:
    struct FrameArgs {
        const TouchFramePtr& frame;
        TouchFramePtr previous;
        int c = 0;
        int total = 0;
        int p = 0;
        int previousTotal = 0;
        GestureInfo* result = nullptr;
    };

    void Dispatch(eEvent event, const TouchFramePtr& frame, FrameArgs* args);
    void HandleNoGesture(eEvent event, const TouchFramePtr& frame, FrameArgs* args);
    void HandleTracking(eEvent event, const TouchFramePtr& frame, FrameArgs* args);
    void HandleAllFingersUp(eEvent event, const TouchFramePtr& frame, FrameArgs* args);
    void HandleRequiresLiftOff(eEvent event, const TouchFramePtr& frame, FrameArgs* args);
    void CommonResume(const TouchFramePtr& frame);

    void FrameNoGesture(FrameArgs& a);
    void FrameTracking(FrameArgs& a);
    void FrameAllFingersUp(FrameArgs& a);
    void FrameRequiresLiftOff(FrameArgs& a);

    void StopReport(GestureInfo& result);
    int IntProperty(uint32_t id) const;

    TapFingerTravel m_fingerTravel;
    uint64_t m_tapStartTime = 0;
    double m_gestureX = 0.0;
    double m_gestureY = 0.0;
    uint64_t m_fingers;
    PropertyIds m_ids;
    bool m_bReportStop = false;
};

} // namespace gesture
