#pragma once
// A double tap made with exactly N fingers: put down together, lifted, put
// down again near the same place and lifted, each phase within its time
// window and with little travel. A success is reported as a start candidate
// with confidence 1.0 when the second tap lifts; once the engine starts it,
// the stop follows at the next frame. Failed phases either report a failure,
// return silently to NoGesture, or swallow points in RequiresLiftOff until
// every finger has left and the swallow time has passed.
//
//   NoGesture --N fingers--> AllFingersDownFirstTap --lifted in window--> AllFingersUp
//   AllFingersUp --N fingers in window, near--> AllFingersDownSecondTap --lifted in window--> candidate
//   candidate --StartGesture--> NoGesture (stop reported next frame)
//   any phase --bad conditions / too many / too long / invalid count--> RequiresLiftOff --swallowed, lifted--> NoGesture
//
// The sub-state follows the finger count through one tap (rising to N, then
// falling to 0) and measures how long each slope took.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/TapFingerTravel.h"

namespace gesture {

class FingerRejector;

// The states and events of NFingersDoubleTap's machine.
struct NFingersDoubleTapMachine {
    static constexpr const char* kName = "NFingersDoubleTap";
    enum eRecognizerState : uint32_t {
        NoGesture = 0,
        AllFingersDownFirstTap = 1,
        AllFingersUp = 2,
        AllFingersDownSecondTap = 3,
        RequiresLiftOff = 4,
    };
    enum eEvent : uint32_t { FrameEvent, StartEvent, ResumeEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

class NFingersDoubleTap : public RecognizerMachine<NFingersDoubleTapMachine> {
public:
    enum eTapSubState : uint32_t {
        RisingFingerCount = 0,
        DescendingFingerCount = 1,
        Lifted = 2,
        Invalid = 3,
    };

    struct Point {
        double x = 0.0;
        double y = 0.0;
    };

    // The ids of the eight properties an instance reads.
    struct PropertyIds {
        uint32_t minimumDownTime;
        uint32_t maximumDownTime;
        uint32_t minimumUpTime;
        uint32_t maximumUpTime;
        uint32_t enable;
        uint32_t maximumDistance;
        uint32_t maximumSlopeDuration;
        uint32_t swallowTime;
    };

    NFingersDoubleTap(GestureEngineImpl* engine, uint64_t fingers, const PropertyIds& ids);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& result) override;
    void Resume(const TouchFramePtr& frame) override;
    bool StartGesture(const TouchFramePtr& frame) override;
    bool IsExclusive(std::vector<eGestureId>&) override { return false; }
    virtual const char* GetRecognizerClassName() const = 0;

    eTapSubState SubState() const { return m_subState; }

protected:
    // Everything a state handler looks at for one frame.
    struct FrameArgs {
        TouchFramePtr frame;
        TouchFramePtr previous;
        TouchFramePtr current;
        TouchFramePtr previousFiltered;
        int currentCount = 0;
        int currentAccepted = 0;
        int previousAccepted = 0;
        GestureInfo* result = nullptr;
    };

    // Hooks for the touchpad and touch-mouse variants.
    virtual bool ValidTransition(bool flag, const TouchFramePtr& previousFiltered, const TouchFramePtr& current);
    virtual bool AreRejectedFingersInTapZone(const FrameArgs& args);
    virtual bool HandleRejectedFingersInTapZone(GestureInfo& result, const TouchFramePtr& current);
    virtual uint32_t MaximumSeparationTime(const TouchFramePtr& current, const TouchFramePtr& previousFiltered);
    virtual bool BadConditions(const TouchFramePtr& frame);
    virtual void StateNoGesture(FrameArgs& args);
    virtual void StateAllFingersDownFirstTap(FrameArgs& args);
    virtual void StateAllFingersUp(FrameArgs& args);
    virtual void StateAllFingersDownSecondTap(FrameArgs& args);
    virtual void StateRequiresLiftOff(FrameArgs& args);
    virtual TouchFramePtr RejectFingers(const TouchFramePtr& frame);
    virtual int AcceptedFingerCount(const TouchFramePtr& frame);

    void ChangeState(eRecognizerState state, uint64_t timeStamp);
    void ClearPendingStop() { m_bReportStop = false; }
    uint64_t Fingers() const { return m_fingers; }
    const PropertyIds& Ids() const { return m_ids; }
    int IntProperty(uint32_t id) const;
    // A clone of frame without the points the rejectors tag, in their order;
    // each rejector logs as this recognizer does.
    TouchFramePtr CloneWithoutTagged(const TouchFramePtr& frame, std::initializer_list<FingerRejector*> rejectors) const;
    // Writes a callback request; a stop report already in the result keeps its id and status.
    void RequestCallback(GestureInfo& result, uint32_t delay);

private:
    void Dispatch(eEvent event, const TouchFramePtr& frame, FrameArgs* args, bool& answer);
    void HandleNoGesture(eEvent event, const TouchFramePtr& frame, FrameArgs* args, bool& answer);
    void HandleAllFingersDownFirstTap(eEvent event, const TouchFramePtr& frame, FrameArgs* args, bool& answer);
    void HandleAllFingersUp(eEvent event, const TouchFramePtr& frame, FrameArgs* args, bool& answer);
    void HandleAllFingersDownSecondTap(eEvent event, const TouchFramePtr& frame, FrameArgs* args, bool& answer);
    void HandleRequiresLiftOff(eEvent event, const TouchFramePtr& frame, FrameArgs* args, bool& answer);
    void CommonResume(const TouchFramePtr& frame);

    void ManageTapSubState(int current, int previous, uint64_t timeStamp, bool& slopeReached, uint64_t& slopeTime);
    // Follows the tap's finger count; true when that ends the frame: a broken
    // count sequence swallowed, or a put-down or lift slower than allowed failed.
    bool TapSubStateEndsFrame(FrameArgs& args);
    void RecordTransition(uint64_t timeStamp);
    bool SecondTapWithinAllowedDistance(const TouchFramePtr& current) const;
    void Swallow(GestureInfo& result, uint64_t timeStamp);
    void FailureReport(GestureInfo& result, eGestureFailure failure, bool withSwallowCallback);
    void StopReport(GestureInfo& result);

    TapFingerTravel m_fingerTravel;
    std::map<int, Point> m_firstTapPoints;
    eTapSubState m_subState = Lifted;
    uint64_t m_lastSubStateTransition = 0;
    uint64_t m_requiresLiftOffTime = 0;
    uint64_t m_tapStartTime = 0;
    Point m_gesturePosition;
    bool m_bReportStop = false;
    uint64_t m_fingers;
    PropertyIds m_ids;
};

} // namespace gesture
