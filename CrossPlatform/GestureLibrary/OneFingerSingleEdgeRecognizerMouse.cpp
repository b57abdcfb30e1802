#include "CrossPlatform/GestureLibrary/OneFingerSingleEdgeRecognizerMouse.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

OneFingerSingleEdgeRecognizerMouse::OneFingerSingleEdgeRecognizerMouse(GestureEngineImpl* engine, eGestureId gesture,
                                                                       uint32_t idBase, const std::string& prefix)
    : OneFingerEdgeRecognizer(engine, gesture, idBase, prefix) {}

void OneFingerSingleEdgeRecognizerMouse::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    const bool bad = frame && (frame->Clicking() || frame->Lifted());
    if (bad && State() == Tracking) {
        CorvTrace2(3, "OneFingerSingleEdgeRecognizerMouse::ProcessFrame(): bad conditions. Resetting confidence.\n");
        SetConfidence(0.0);
    } else if (const TouchFramePtr previous = Engine()->PreviousFrame(); previous && frame) {
        const int before = previous->TotalPointCount();
        const int now = frame->TotalPointCount();
        CorvTrace2(3, "OneFingerSingleEdgeRecognizerMouse::ProcessFrame(): total previous = %d, current = %d\n", before,
                   now);
        if (before != now && State() == Tracking) {
            CorvTrace2(3, "OneFingerSingleEdgeRecognizerMouse::ProcessFrame(%d total fingers => %d total fingers): New "
                          "state = NoGesture.\n",
                       before, now);
            SetState(NoGesture);
        }
    }
    OneFingerEdgeRecognizer::ProcessFrame(frame, info);
}

bool OneFingerSingleEdgeRecognizerMouse::ShouldStopGesture(const TouchFramePtr& frame, const TouchFramePtr& previous,
                                                           const TouchFramePtr& filtered) {
    return OneFingerEdgeRecognizer::ShouldStopGesture(frame, previous, filtered);
}

TouchFramePtr OneFingerSingleEdgeRecognizerMouse::RejectFingers(const TouchFramePtr& frame) { return frame; }

double OneFingerSingleEdgeRecognizerMouse::Midline() {
    if (m_midline == 0.0) {
        TouchDeviceInfo device;
        Engine()->GetTouchDeviceInfo(device);
        if (device.height < device.width) {
            m_midline = 0.5;
        } else if (device.height != 0) {
            m_midline = 0.5 * device.width / device.height;
        }
    }
    return m_midline;
}

TouchFramePtr OneFingerSingleEdgeRecognizerMouse::RejectFingersInternal(const TouchFramePtr& frame, bool left) {
    if (!frame) return frame;
    const double midline = Midline();
    TouchFramePtr kept = Engine()->Clone(frame);
    for (int i = 0; i < frame->PointCount(); ++i) {
        const TouchPoint p = frame->Point(i);
        if (!p.rejected) continue;
        if ((left && p.x > midline) || (!left && p.x < midline)) kept->RemovePointFromId(p.fingerId);
    }
    return kept;
}

} // namespace gesture
