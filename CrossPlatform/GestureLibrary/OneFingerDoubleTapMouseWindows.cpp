#include "CrossPlatform/GestureLibrary/OneFingerDoubleTapMouseWindows.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/MouseThickFingerFingerRejector.h"
#include "CrossPlatform/GestureLibrary/TapAreaMouseFingerRejector.h"

namespace gesture {

OneFingerDoubleTapMouseWindows::OneFingerDoubleTapMouseWindows(GestureEngineImpl* engine)
    : DoubleTapMouseWindows(engine) {
    CorvTrace2(3, "OneFingerDoubleTapMouseWindows::OneFingerDoubleTapMouseWindows()\n");
    RegisterProperties(engine, Gesture1FingerDoubleTap, kOwnProperties);
}

void OneFingerDoubleTapMouseWindows::EnableLogging(bool enable) {
    OneFingerDoubleTapMouse::EnableLogging(enable);
    m_clickDetector.EnableLogging(enable);
}

TouchFramePtr OneFingerDoubleTapMouseWindows::RejectFingers(const TouchFramePtr& frame) {
    TapAreaMouseFingerRejector area(Engine(), true, Engine()->GetProperty<int>(ONE_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM));
    MouseThickFingerFingerRejector thick(Engine());
    return CloneWithoutTagged(frame, {&area, &thick});
}

int OneFingerDoubleTapMouseWindows::AcceptedFingerCount(const TouchFramePtr& frame) {
    TouchFramePtr copy = Engine()->Clone(frame);
    if (!copy) return 0;
    copy->AddRejectedFingersBack();
    TapAreaMouseFingerRejector area(Engine(), false, Engine()->GetProperty<int>(ONE_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM));
    area.EnableLogging(IsLoggingEnabled());
    area.TagRejectedFingers(copy);
    int flat = 0;
    for (int i = 0; i < copy->PointCount(); ++i) {
        const TouchPoint p = copy->Point(i);
        if (p.rejected && (p.rejectionReasons & RejectedFlat) != 0 && (p.rejectionReasons & RejectedSideBand) == 0) {
            ++flat;
        }
    }
    copy->RemoveRejectedFingers(false);
    const int accepted = copy->PointCount() + flat;
    CorvTrace2(3, "OneFingerDoubleTapMouseWindows: accepted finger count for frame: %d is: %d\n",
               static_cast<int>(frame->FrameNumber()), accepted);
    return accepted;
}

bool OneFingerDoubleTapMouseWindows::AreRejectedFingersInTapZone(const FrameArgs& args) {
    if (NFingersDoubleTap::AreRejectedFingersInTapZone(args)) return true;
    if (!args.previousFiltered || !args.previous) return false;
    const int height = Engine()->GetProperty<int>(ONE_FINGER_DOUBLETAP_AREA_HEIGHT_FROM_BOTTOM);
    TouchFramePtr before = Engine()->CloneWithoutRejectedFingers(args.previous);
    TouchFramePtr now = Engine()->CloneWithoutRejectedFingers(args.frame);
    if (!before || !now) return false;
    TapAreaMouseFingerRejector area(Engine(), false, height);
    area.EnableLogging(IsLoggingEnabled());
    area.TagRejectedFingers(before);
    area.TagRejectedFingers(now);
    // The finger slid out of the tap area.
    return before->PointCount() == 1 && now->PointCount() == 1 && !before->Point(0).rejected && now->Point(0).rejected;
}

} // namespace gesture
