#pragma once
// Two fingers resting side by side on a still touch mouse's tap area (the
// middle click). Reported with the non-exclusive confidence, so the engine
// starts it at once; it enters its in-progress state by itself.
//
//   NoGesture --2 close fingers in the tap area, mouse still--> InProgress   (gestureTracking)
//   NoGesture --previous frame had fingers beyond the tap area--> RequiresLiftOff
//   InProgress --other than 2 fingers in the tap area--> NoGesture          (gestureStopped)
//   RequiresLiftOff --no fingers--> NoGesture

#include <cstdint>
#include <vector>

#include "CrossPlatform/GestureLibrary/RecognizerMachine.h"
#include "CrossPlatform/GestureLibrary/RecognizerProperties.h"

namespace gesture {

// The states and events of TwoFingerBackPlateRecognizer's machine.
struct TwoFingerBackPlateRecognizerMachine {
    static constexpr const char* kName = "TwoFingerBackPlateRecognizer";
    enum eRecognizerState : uint32_t { NoGesture = 0, InProgress = 1, RequiresLiftOff = 2 };
    enum eEvent : uint32_t { FrameEvent, StartEvent };
    static const char* StateName(eRecognizerState state);
    static const char* EventName(eEvent event);
};

class TwoFingerBackPlateRecognizer : public RecognizerMachine<TwoFingerBackPlateRecognizerMachine> {
public:
    enum ePropertyId : uint32_t {
        TWO_FINGER_BACK_PLATE_ENABLE = 3500,
        TWO_FINGER_BACK_PLATE_MAXIMUM_VERTICAL_DISTANCE = 3501,
    };
    static constexpr PropertySpec kProperties[] = {
        {TWO_FINGER_BACK_PLATE_ENABLE, "TWO_FINGER_BACK_PLATE_ENABLE", PropertyBoolean, 1, 0, 1, true, true,
         "Enables the 2 finger back plate recognizer"},
        {TWO_FINGER_BACK_PLATE_MAXIMUM_VERTICAL_DISTANCE, "TWO_FINGER_BACK_PLATE_MAXIMUM_VERTICAL_DISTANCE",
         PropertyReal, 10.0 / 67.0, 0, 1, false, true, "Maximum vertical distance between the two touch points."},
    };
    // Height of the tap area in sensor units, from the bottom of the surface.
    static constexpr int kTapAreaHeight = 676;

    explicit TwoFingerBackPlateRecognizer(GestureEngineImpl* engine);

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override;
    bool StartGesture(const TouchFramePtr& frame) override;
    eGestureId GestureId() const override { return Gesture2FingersOnTapArea; }
    bool IsExclusive(std::vector<eGestureId>& allowed) override;

private:
    void Dispatch(eEvent event, Context& context);
    void HandleNoGesture(eEvent event, Context& context);
    void HandleInProgress(eEvent event, Context& context);
    void HandleRequiresLiftOff(eEvent event, Context& context);

    // A clone of frame with every finger dropped when one lies beyond the tap area.
    TouchFramePtr TapAreaFingers(const TouchFramePtr& frame) const;
    void Report(GestureInfo& info, eGestureStatus status) const;
};

} // namespace gesture
