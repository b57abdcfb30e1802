#include "CrossPlatform/GestureLibrary/TouchPadRestingFingerRejector.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
constexpr char kEnabledName[] = "TOUCHPAD_RESTING_FINGER_REJECTOR_ENABLED";
constexpr char kFingerMaskName[] = "TOUCHPAD_RESTING_FINGER_REJECTOR_FINGERMASK";
} // namespace

TouchPadRestingFingerRejector::TouchPadRestingFingerRejector(GestureEngineImpl* engine) : FingerRejector(engine) {
    engine->RegisterProperty<bool>(kEnabledName, kEnabledId, false, false, true,
                                   "Enables the resting fingers rejector for touch pad devices.", GestureEngineEvent,
                                   false, true);
    engine->RegisterProperty<int>(kFingerMaskName, kFingerMaskId, 0, 0, 255,
                                  "Finger mask telling the rejector which finger ids not to reject.",
                                  GestureEngineEvent, false, true);
    engine->RegisterForPropertyChangeEvent(kEnabledName, this);
    engine->RegisterForPropertyChangeEvent(kFingerMaskName, this);
}

void TouchPadRestingFingerRejector::TagRejectedFingers(const TouchFramePtr& frame) {
    if (!enabled) return;
    const uint32_t mask = static_cast<uint32_t>(engine->GetProperty<int>(kFingerMaskId));
    for (int i = 0; i < frame->PointCount(); ++i) {
        const TouchPoint p = frame->Point(i);
        const uint32_t bit = 1u << (static_cast<uint32_t>(p.fingerId) % 32u);
        if (p.resting && (mask & bit) == 0) frame->SetRejectedFinger(p.fingerId, true);
    }
}

void TouchPadRestingFingerRejector::OnPropertyChange(const SEngineProperty& property) {
    switch (property.id) {
    case kFingerMaskId:
        CorvTrace2(3, "TouchPadRestingFingerRejector::OnPropertyChange() mask = %d", property.intValue);
        break;
    case kEnabledId:
        enabled = property.boolValue;
        if (!enabled) engine->SetProperty<int>(kFingerMaskId, 0);
        break;
    default:
        break;
    }
}

} // namespace gesture
