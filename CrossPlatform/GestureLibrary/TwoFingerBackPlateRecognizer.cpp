/*
 * Detects two fingers lying level in the tap area of a still mouse, using a three-state machine.
 * ProcessFrame() sends a FrameEvent through Dispatch() to the handler of m_state; StartGesture()
 * sends a StartEvent the same way and reads the answer back from the Context. The handlers count
 * fingers on clones filtered by TapAreaFingers() rather than on the frame itself. Between frames
 * this code remembers only m_state; the previous frame comes from the engine.
 */
#include "CrossPlatform/GestureLibrary/TwoFingerBackPlateRecognizer.h"

#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/TapAreaMouseFingerRejector.h"

namespace gesture {

namespace {
// A null frame counts as empty, so the handlers can compare clones without checking them first.
int PointCountOf(const TouchFramePtr& frame) { return frame ? frame->PointCount() : 0; }
} // namespace

TwoFingerBackPlateRecognizer::TwoFingerBackPlateRecognizer(GestureEngineImpl* engine) : RecognizerMachine(engine) {
    CorvTrace2(3, "TwoFingerBackPlateRecognizer::TwoFingerBackPlateRecognizer().\n");
    RegisterProperties(engine, Gesture2FingersOnTapArea, kProperties);
}

const char* TwoFingerBackPlateRecognizerMachine::StateName(eRecognizerState state) {
    switch (state) {
    case NoGesture: return "NoGesture";
    case InProgress: return "InProgress";
    case RequiresLiftOff: return "RequiresLiftOff";
    }
    return "unknown state";
}

const char* TwoFingerBackPlateRecognizerMachine::EventName(eEvent event) {
    switch (event) {
    case FrameEvent: return "Frame";
    case StartEvent: return "StartGesture";
    }
    return "unknown event";
}

void TwoFingerBackPlateRecognizer::ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) {
    GestureRecognizer::ProcessFrame(frame, info);
    if (IsBlocked()) {
        CorvTrace2(4, "TwoFingerBackPlateRecognizer::ProcessFrame(): we are blocked.\n");
        return;
    }
    // While the recognizer is blocked or disabled the machine gets no frame, so m_state stays as
    // it was.
    if (!Engine()->GetProperty<bool>(TWO_FINGER_BACK_PLATE_ENABLE)) return;
    if (!frame) return;
    Context context{frame, &info};
    Dispatch(FrameEvent, context);
}

bool TwoFingerBackPlateRecognizer::StartGesture(const TouchFramePtr& frame) {
    // There is no GestureInfo on this path, so a StartEvent branch must not use context.info.
    Context context{frame, nullptr};
    Dispatch(StartEvent, context);
    return context.answer;
}

bool TwoFingerBackPlateRecognizer::IsExclusive(std::vector<eGestureId>& allowed) {
    allowed.clear();
    return false;
}

void TwoFingerBackPlateRecognizer::Dispatch(eEvent event, Context& context) {
    switch (m_state) {
    case NoGesture: HandleNoGesture(event, context); return;
    case InProgress: HandleInProgress(event, context); return;
    case RequiresLiftOff: HandleRequiresLiftOff(event, context); return;
    }
    Impossible(event);
}

void TwoFingerBackPlateRecognizer::HandleNoGesture(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        const TouchFramePtr current = TapAreaFingers(context.frame);
        if (!current) return;
        if (current->Lifted() || current->Moving()) {
            CorvTrace2(3, "TwoFingerBackPlateRecognizer::ProcessFrame(): Mouse moving or lifted. Middle click not "
                          "allowed.\n");
            return;
        }
        // Counted after filtering: two fingers in the tap area and a third beyond it give 0 here,
        // not 2.
        if (current->PointCount() != 2) return;
        // Only the y difference matters; the fingers may be any distance apart in x. With the
        // default maximum of 10/67 (about 0.149), y values 0.50 and 0.60 pass, while 0.50 and 0.70
        // are ignored.
        const double v = std::fabs(current->Point(0).y - current->Point(1).y);
        const double maximum = Engine()->GetProperty<double>(TWO_FINGER_BACK_PLATE_MAXIMUM_VERTICAL_DISTANCE);
        if (v >= maximum) {
            CorvTrace2(3,
                       "TwoFingerBackPlateRecognizer::ProcessFrame(): Vertical distance (%f) between points too much "
                       "(maximum %f). Ignoring.\n",
                       v, maximum);
            return;
        }
        // The fingers must not have come from elsewhere on the surface. If the previous frame had
        // one accepted finger beyond the tap area, accepted holds 1 and inTapArea 0, so the
        // machine waits for liftoff. One finger already in the area gives 1 and 1 and lets the
        // gesture begin. An empty or absent previous frame passes too.
        const TouchFramePtr previous = Engine()->PreviousFrame();
        if (previous && previous->PointCount() > 0) {
            const TouchFramePtr accepted = Engine()->Clone(previous);
            if (accepted) accepted->RemoveRejectedFingers(false);
            const TouchFramePtr inTapArea = TapAreaFingers(previous);
            if (PointCountOf(accepted) != PointCountOf(inTapArea)) {
                CorvTrace2(3, "TwoFingerBackPlateRecognizer::ProcessFrame(): some fingers in previous frame outside "
                              "tap zone, or rejected in tap zone.\nNew state = RequiresLiftOff.\n");
                m_state = RequiresLiftOff;
                return;
            }
        }
        CorvTrace2(3, "TwoFingerBackPlateRecognizer::ProcessFrame(): New state = InProgress.\n");
        m_state = InProgress;
        Report(*context.info, gestureTracking);
        return;
    }
    case StartEvent: context.answer = true; return;
    }
    Impossible(event);
}

void TwoFingerBackPlateRecognizer::HandleInProgress(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        // Once in progress only the count is checked: mouse motion or a growing vertical distance
        // doesn't end the gesture.
        if (PointCountOf(TapAreaFingers(context.frame)) == 2) {
            Report(*context.info, gestureOngoing);
            return;
        }
        CorvTrace2(3, "TwoFingerBackPlateRecognizer::ProcessFrame(): New state = NoGesture.\n");
        Report(*context.info, gestureStopped);
        m_state = NoGesture;
        return;
    }
    case StartEvent: context.answer = true; return;
    }
    Impossible(event);
}

void TwoFingerBackPlateRecognizer::HandleRequiresLiftOff(eEvent event, Context& context) {
    switch (event) {
    case FrameEvent: {
        // This counts accepted fingers on the whole surface, without the tap-area filter, so a
        // finger resting beyond the area still holds the machine here.
        const TouchFramePtr accepted = Engine()->Clone(context.frame);
        if (accepted) accepted->RemoveRejectedFingers(false);
        const int n = PointCountOf(accepted);
        if (n > 0) {
            CorvTrace2(3, "TwoFingerBackPlateRecognizer::StateRequiresLiftOff(%d fingers): waiting for liftoff...\n",
                       n);
            return;
        }
        CorvTrace2(3, "TwoFingerBackPlateRecognizer::StateRequiresLiftOff(no fingers): new state = NoGesture\n");
        m_state = NoGesture;
        return;
    }
    case StartEvent: context.answer = true; return;
    }
    Impossible(event);
}

TouchFramePtr TwoFingerBackPlateRecognizer::TapAreaFingers(const TouchFramePtr& frame) const {
    const TouchFramePtr clone = Engine()->Clone(frame);
    if (!clone) return clone;
    // The rejector only tags fingers; RemoveRejectedFingers() below then drops them, so the two
    // calls must stay in this order.
    TapAreaMouseFingerRejector rejector(Engine(), true, kTapAreaHeight);
    rejector.EnableLogging(IsLoggingEnabled());
    rejector.TagRejectedFingers(clone);
    clone->RemoveRejectedFingers(false);
    return clone;
}

void TwoFingerBackPlateRecognizer::Report(GestureInfo& info, eGestureStatus status) const {
    info.gestureId = Gesture2FingersOnTapArea;
    info.status = status;
    info.confidence = kNonExclusiveConfidence;
}

} // namespace gesture
