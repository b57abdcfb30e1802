#pragma once
// Lets fingers rest on a touchpad while the remaining ones move the pointer or
// scroll. Four fingers down, then one moving while three rest (or one lifted
// while three rest), switch the device into a resting-fingers mode: every
// recognizer but cursor, taps, tap-drag and one-finger double tap is blocked,
// the resting-finger rejector removes resting fingers, the thumb rejector is
// locked and the two-finger scroll may run with up to five fingers. The
// rejector's finger mask keeps the fingers of the running gesture (and
// fingers that have just landed) out of the rejection. Lifting the fingers
// restores everything. Reports nothing, is never blocked, never exclusive.
//
//   NoGesture --4 fingers--> FourFingersDown --3 resting, 1 moving far enough--> FourFingersDownInProgress
//   FourFingersDown --4 -> 3, all resting--> ThreeFingersDownInProgress --3 -> 4--> FourFingersDownInProgress
//   mode states --fewer than 2 fingers (or 3 not all resting)--> NoGesture (everything restored)

#include <cstdint>
#include <map>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEventSink.h"
#include "CrossPlatform/GestureLibrary/PropertyChangeSink.h"
#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

// The states and events of FourFingerCursorScrollRecognizer's machine.
struct FourFingerCursorScrollRecognizerMachine {
    static constexpr const char* kName = "FourFingerCursorScrollRecognizer";
    enum eRecognizerState : uint32_t {
        NoGesture = 0,
        FourFingersDown = 1,
        ThreeFingersDownInProgress = 2,
        FourFingersDownInProgress = 3,
    };
    // A frame, a result of the cursor, scroll or tap-drag, or the switch turned off.
    enum eEvent : uint32_t { FrameEvent, GestureResultEvent, DisableEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

class FourFingerCursorScrollRecognizer : public RecognizerMachine<FourFingerCursorScrollRecognizerMachine>, public GestureEventSink, public PropertyChangeSink {
public:
    enum ePropertyId : uint32_t {
        FOUR_FINGER_CURSOR_SCROLL_GESTURE_ENABLE = 2100,
        FOUR_FINGER_MINIMUM_TRAVEL = 2101,
    };
    static constexpr PropertySpec kProperties[] = {
        {FOUR_FINGER_CURSOR_SCROLL_GESTURE_ENABLE, "FOUR_FINGER_CURSOR_SCROLL_GESTURE_ENABLE", PropertyBoolean, 1, 0, 1,
         false, true, "Enables the 4 finger cursor/scroll gesture."},
        {FOUR_FINGER_MINIMUM_TRAVEL, "FOUR_FINGER_MINIMUM_TRAVEL", PropertyReal, 0.01, 0, 1, false, true,
         "Minimum amount of travel to start cursor from 4 fingers."},
    };

    explicit FourFingerCursorScrollRecognizer(GestureEngineImpl* engine);
    ~FourFingerCursorScrollRecognizer() override;

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    void Block() override {}
    void Resume(const TouchFramePtr&) override {}
    bool StartGesture(const TouchFramePtr&) override { return true; }
    eGestureId GestureId() const override { return GestureEngineEvent; }
    bool IsExclusive(std::vector<eGestureId>& allowed) override {
        allowed.clear();
        return false;
    }
    void OnGestureEvent(const TouchFramePtr& frame, const GestureInfo& result,
                        std::shared_ptr<GestureInfo>& extra) override;
    void OnPropertyChange(const SEngineProperty& property) override;

    bool SpecialRestingFingersModeInProgress() const;

private:
    struct Context {
        TouchFramePtr prepared;
        TouchFramePtr previousPrepared;
        const GestureInfo* result = nullptr;
        const TouchFramePtr* eventFrame = nullptr;
    };

    void Dispatch(eEvent event, Context& context);
    void HandleStateNoGesture(eEvent event, Context& context);
    void HandleStateFourFingersDown(eEvent event, Context& context);
    void HandleStateThreeFingersDownInProgress(eEvent event, Context& context);
    void HandleStateFourFingersDownInProgress(eEvent event, Context& context);
    void HandleModeResult(const TouchFramePtr& frame, const GestureInfo& result);
    void LeaveMode(const char* why);

    TouchFramePtr Prepare(const TouchFramePtr& frame) const;
    void StartCursorScroll();
    void StopCursorScroll();
    void HandleAddedPoints(const Context& context);
    void StartTracking();
    void SetMask(int mask);
    int Mask() const;
    static int BitOf(int fingerId) { return 1 << (((fingerId % 32) + 32) % 32); }

    double m_travel = 0.0;
    bool m_savedExtraFingersMode = false;
    int m_savedMaximumFingersExtraMode = 3;
    double m_savedCursorMaximumDistance = 0.0;
    bool m_cursorDistanceOverridden = false;
    std::map<int, uint64_t> m_landingTimes;
};

} // namespace gesture
