/*
 * Prepares touch frames for the two-finger horizontal swipe and decides when tracking may build
 * confidence. The tracking handler drops confidence to zero while the mouse clicks or is lifted,
 * and otherwise leaves the work to the N-finger base. RejectFingers works on the frame alone: it
 * hands back the same frame when nothing has to go, or a clone with the unwanted points removed.
 */
#include "CrossPlatform/GestureLibrary/TwoFingerHorzSwipeRecognizer.h"

#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
// In milliseconds, the unit of the frame time stamps that feed the TimedBool.
constexpr int kClickHoldMs = 100;
constexpr double kMinimumSignificantMotion = 0.002;
} // namespace

TwoFingerHorzSwipeRecognizer::TwoFingerHorzSwipeRecognizer(GestureEngineImpl* engine)
    : NFingerHorzSwipeRecognizer(engine, 2, Gesture2FingerHorizontalSwipe, kPropertyIdBase),
      m_clickHold(engine, "TwoFingerHorzSwipeRecognizer") {
    m_clickHold.RemainsTrue(kClickHoldMs);
    CorvTrace2(3, "TwoFingerHorzSwipeRecognizer::TwoFingerHorzSwipeRecognizer()\n");
    // This property is not in kOwnProperties, so it is set by name. The base constructor has
    // already run at this point.
    engine->SetProperty<double>(std::string("2_FINGER_HORZ_SWIPE_MINIMUM_SIGNIFICANT_MOTION"),
                                kMinimumSignificantMotion);
    RegisterProperties(engine, Gesture2FingerHorizontalSwipe, kOwnProperties);
}

void TwoFingerHorzSwipeRecognizer::HandleGestureStateTracking(const TouchFramePtr& current,
                                                              const TouchFramePtr& previous, GestureInfo& info) {
    // The click state is stored before it is read, at the same frame time, so the test below
    // includes this frame. It is stored even when the property check is off, which keeps the hold
    // current if the property is switched on later.
    m_clickHold.SetValue(current->Clicking(), current->TimeStamp());
    const bool bad = m_clickHold.Value(current->TimeStamp()) || current->Lifted();
    if (bad && Engine()->GetProperty<bool>(TWO_FINGER_HORZ_SWIPE_NOTRACKING_BADCONDITIONS)) {
        CorvTrace2(3, "TwoFingerHorzSwipeRecognizer::ProcessFrame(GESTURE_STATE_TRACKING, %d fingers): bad conditions "
                      "(move | lift | click). Resetting confidence.\n",
                   current->PointCount());
        // Returning here skips the base handler, so the motion of a bad frame adds nothing to the
        // confidence.
        SetConfidence(0.0);
        return;
    }
    NFingerSwipeRecognizer::HandleGestureStateTracking(current, previous, info);
}

// The incoming frame is never changed, as removals are made on a clone. If cloning fails, the
// original comes back with its points intact. A null frame is returned as it is.
TouchFramePtr TwoFingerHorzSwipeRecognizer::RejectFingers(const TouchFramePtr& frame) {
    if (!frame) return frame;
    const auto without = [&](std::initializer_list<int> ids) {
        TouchFramePtr clone = Engine()->Clone(frame);
        if (!clone) return frame;
        for (int id : ids) clone->RemovePointFromId(id);
        return clone;
    };
    switch (frame->PointCount()) {
    case 1: {
        const TouchPoint p = frame->Point(0);
        if (!p.rejected) return frame;
        CorvTrace2(3, "TwoFingerHorzSwipeRecognizer::RejectFingers(). Finger id: %d rejected.\n", p.fingerId);
        return without({p.fingerId});
    }
    case 2: {
        TouchDeviceInfo device;
        Engine()->GetTouchDeviceInfo(device);
        // The limit is a share of the width scaled by the device's shape. With 0.5 on a device 60
        // wide and 80 high, the aspect is 0.75 and the limit 0.375. The cast avoids integer
        // division, which would give 0 here. A height of 0 gives a limit of 0, so only fingers
        // with equal x pass.
        const double aspect = device.height > 0 ? static_cast<double>(device.width) / device.height : 0.0;
        const double limit =
            Engine()->GetProperty<double>(TWO_FINGER_HORZ_SWIPE_MAXIMUM_DISTANCE_BETWEEN_FINGERS) * aspect;
        const TouchPoint a = frame->Point(0);
        const TouchPoint b = frame->Point(1);
        const double dx = std::fabs(a.x - b.x);
        if (dx <= limit) return frame;
        CorvTrace2(3, "TwoFingerHorzSwipeRecognizer::RejectFingers(). 2 fingers %g apart (more than %g) on X axis. "
                      "Removing them.\n",
                   dx, limit);
        return without({a.fingerId, b.fingerId});
    }
    case 3: {
        // The ids come lowest finger first. Nothing is removed unless the lowest finger is
        // flagged, even if another one is.
        const std::vector<int> ids = frame->SortedPoints(false);
        const TouchPoint lowest = frame->PointFromId(ids[0]);
        if (!lowest.rejected) return frame;
        TouchFramePtr clone = Engine()->Clone(frame);
        if (!clone) return frame;
        const TouchPoint second = frame->PointFromId(ids[1]);
        const TouchPoint highest = frame->PointFromId(ids[2]);
        // The second finger goes too if it is flagged and far below the top one. With a limit of
        // 0.25 and heights 0.2, 0.3 and 0.6, the gap of 0.3 removes both and leaves one finger;
        // with the top at 0.5 the gap is 0.2 and two fingers remain.
        if (second.rejected &&
            highest.y - second.y >
                Engine()->GetProperty<double>(TWO_FINGER_HORZ_SWIPE_DISTANCE_BETWEEN_REJECTED_AND_NONREJECTED)) {
            CorvTrace2(3, "TwoFingerHorzSwipeRecognizer::RejectFingers(). Lowest 2 fingers far enough from top finger. "
                          "Rejecting both.\n");
            clone->RemovePointFromId(second.fingerId);
        }
        clone->RemovePointFromId(lowest.fingerId);
        CorvTrace2(3, "TwoFingerHorzSwipeRecognizer::RejectFingers(). Lowest finger id: %d rejected.\n",
                   lowest.fingerId);
        return clone;
    }
    case 4: {
        const std::vector<int> ids = frame->SortedPoints(false);
        // Both of the lowest two must be flagged, leaving the upper pair; with just one flagged,
        // all four stay.
        if (!frame->PointFromId(ids[0]).rejected || !frame->PointFromId(ids[1]).rejected) return frame;
        CorvTrace2(3, "TwoFingerHorzSwipeRecognizer::RejectFingers(). 2 lowest finger ids rejected: %d and %d.\n",
                   ids[0], ids[1]);
        return without({ids[0], ids[1]});
    }
    default: return frame;
    }
}

} // namespace gesture
