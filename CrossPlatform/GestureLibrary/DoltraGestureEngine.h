#pragma once
// Touchpad engines (products 1 and 3), a template over the product's frame and
// recognizer factory: extrapolation of incomplete frames, a quick two-finger
// touch-down that resets the cursor, thumb and resting-finger rejection, a
// guard that stops the cursor when a finger lands at the right edge, and the
// reactions to the thumb-alone event and to three- and four-finger swipes.

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/GestureNames.h"
#include "CrossPlatform/GestureLibrary/TouchPadRestingFingerRejector.h"
#include "CrossPlatform/GestureLibrary/TouchPadThumbRejector.h"
#include "CrossPlatform/GestureLibrary/TwoFingersDownDetector.h"

namespace gesture {

template <class Frame, class Factory>
class DoltraGestureEngine : public GestureEngineImpl, public PropertyChangeSink, public GestureEventSink {
public:
    explicit DoltraGestureEngine(double thumbRejectorScale);
    ~DoltraGestureEngine() override { m_completeFrames.clear(); }

    eProductId GetProductId() const override { return ProductDoltra; }
    int MaximumNumberOfTouchPoints() const override { return 10; }
    void OnPropertyChange(const SEngineProperty& property) override;
    void OnGestureEvent(const TouchFramePtr& frame, const GestureInfo& info,
                        std::shared_ptr<GestureInfo>& extra) override;

protected:
    bool ProcessIncompleteFrame(TouchFramePtr& frame, bool& extrapolated, uint64_t time) override;
    bool ProcessCompleteFramePreRejection(const TouchFramePtr& frame) override;
    void ProcessCompleteFramePostRejection(const TouchFramePtr& frame) override;

    static constexpr uint64_t kReportPeriodMs = 12;
    static constexpr double kRightEdge = 0.95;
    static constexpr uint32_t kZoomIncludeRejectedThumbDuration = 113;
    static constexpr const char* kThumbAloneEvent = "TOUCHPAD_THUMB_REJECTOR_THUMB_ALONE_REJECTED_EVENT";

    TwoFingersDownDetector m_twoFingersDown{this};
    FrameHistory m_completeFrames;
};

template <class Frame, class Factory>
DoltraGestureEngine<Frame, Factory>::DoltraGestureEngine(double thumbRejectorScale) {
    m_completeFrames.clear();
    SetPool(std::make_shared<Pool>(sizeof(Frame), 64));
    SetWorkingFrame(MakePooledFrame<Frame>(FrameCounterRef(), this));
    AddRecognizers(Factory::CreateRecognizers(this));
    AddRejector(std::make_shared<TouchPadThumbRejector>(this, thumbRejectorScale));
    AddRejector(std::make_shared<TouchPadRestingFingerRejector>(this));
    RegisterForPropertyChangeEvent(kThumbAloneEvent, this);
    for (eGestureId gesture : {Gesture3FingerHorizontalSwipe, Gesture3FingerVerticalSwipe,
                               Gesture4FingerHorizontalSwipe, Gesture4FingerVerticalSwipe, Gesture4FingerSpreadPinch}) {
        RegisterForGestureEvent(gesture, this);
    }
}

template <class Frame, class Factory>
bool DoltraGestureEngine<Frame, Factory>::ProcessIncompleteFrame(TouchFramePtr& frame, bool& extrapolated,
                                                                 uint64_t) {
    extrapolated = false;
    CorvTrace2(3, "DoltraGestureEngine::ProcessReport(), expecting frame with %d or more fingers\n",
               frame->PointCount() + static_cast<int>(frame->RemainingPointCount()));
    return ExtrapolateIfNeeded(frame, extrapolated, kReportPeriodMs, m_completeFrames);
}

template <class Frame, class Factory>
bool DoltraGestureEngine<Frame, Factory>::ProcessCompleteFramePreRejection(const TouchFramePtr& frame) {
    bool detected = false;
    m_twoFingersDown.Event(frame, detected);
    if (detected && NumberOfActiveGestures() == 0) {
        if (const RecognizerPtr cursor = Recognizer(Gesture1FingerCursor)) {
            CorvTrace2(0, "  -- 2 points put down quickly... resetting cursor confidence.\n");
            cursor->Reset();
            SetProperty<int>(kZoomIncludeRejectedThumbDuration, 100);
        }
    }
    if (frame->PointCount() > 0) {
        if (!frame->IsExtrapolated()) {
            if (TouchFramePtr copy = frame->cloneIdentical(FramePool())) m_completeFrames.add(copy);
        }
    } else {
        m_completeFrames.clear();
    }
    return true;
}

template <class Frame, class Factory>
void DoltraGestureEngine<Frame, Factory>::ProcessCompleteFramePostRejection(const TouchFramePtr& frame) {
    frame->RemoveRejectedFingers(true);
    const RecognizerPtr cursor = Recognizer(Gesture1FingerCursor);
    const TouchFramePtr previous = PreviousFrame();
    if (!cursor || !cursor->IsActive() || !previous) return;
    const std::vector<int> added = frame->AddedPoints(previous);
    CorvTrace2(3,
               "DoltraGestureEngine::ProcessCompleteFramePostRejection(cursor InProgress, %d => %d fingers): added %d fingers.\n",
               previous->PointCount(), frame->PointCount(), static_cast<int>(added.size()));
    if (added.size() != 1) return;
    const TouchPoint p = frame->PointFromId(added[0]);
    CorvTrace2(3,
               "DoltraGestureEngine::ProcessCompleteFramePostRejection(cursor InProgress, %d => %d fingers): added finger id %d has x=%g.\n",
               previous->PointCount(), frame->PointCount(), added[0], p.x);
    if (p.x > kRightEdge) {
        CorvTrace2(3,
                   "DoltraGestureEngine::ProcessCompleteFramePostRejection(cursor InProgress, %d => %d fingers): stopping for possible notif edge swipe.\n",
                   previous->PointCount(), frame->PointCount());
        cursor->RequestStopGesture();
    }
}

template <class Frame, class Factory>
void DoltraGestureEngine<Frame, Factory>::OnPropertyChange(const SEngineProperty& property) {
    if (property.name != kThumbAloneEvent || property.intValue != 1) return;
    if (const RecognizerPtr tap = Recognizer(GestureTapClick)) {
        CorvTrace2(3,
                   "DoltraGestureEngine::OnPropertyChange(TOUCHPAD_THUMB_REJECTOR_THUMB_ALONE_REJECTED_EVENT). Resetting tap gesture.\n");
        tap->Reset();
    }
}

template <class Frame, class Factory>
void DoltraGestureEngine<Frame, Factory>::OnGestureEvent(const TouchFramePtr&, const GestureInfo& info,
                                                         std::shared_ptr<GestureInfo>&) {
    if (info.gestureId < Gesture3FingerVerticalSwipe || info.gestureId > Gesture4FingerSpreadPinch) return;
    if (info.status == gestureStarted || info.status == gestureStopped) {
        const bool enable = info.status == gestureStopped;
        SetProperty<bool>(std::string("THIRDFINGERTAP_GESTURE_ENABLE"), enable);
        SetProperty<bool>(std::string("FOURTHFINGERTAP_GESTURE_ENABLE"), enable);
    }
}

} // namespace gesture
