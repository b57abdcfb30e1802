#include "CrossPlatform/GestureLibrary/FourFingerSwipeRecognizer.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
// The flick recognizers' switch, off while a four-finger swipe runs.
constexpr uint32_t kFlickTemporaryDisable = 1309;
} // namespace

FourFingerSwipeRecognizer::FourFingerSwipeRecognizer(GestureEngineImpl* engine, const SwipeAxis& axis,
                                                     const FourFingerSwipeNames& names)
    : NFingerSwipeRecognizer(engine, 4, names.gesture, names.propertyIdBase, axis), m_names(names) {}

bool FourFingerSwipeRecognizer::StartGesture(const TouchFramePtr& frame) {
    Engine()->StopAllOtherRecognizers(GestureId());
    const bool started = NFingerSwipeRecognizer::StartGesture(frame);
    // Flicks go off only with a start that is accepted, so a refused one never leaves them off.
    if (started) {
        CorvTrace2(3, "%s::StartGesture(%d fingers): disabling flicks.\n", m_names.className,
                   frame ? frame->PointCount() : 0);
        Engine()->SetProperty<bool>(kFlickTemporaryDisable, true);
    }
    return started;
}

void FourFingerSwipeRecognizer::ReportGesture(const TouchFramePtr& current, const TouchFramePtr& previous,
                                              GestureInfo& info, eGestureStatus status) {
    NFingerSwipeRecognizer::ReportGesture(current, previous, info, status);
    if (status != gestureStopped && status != gestureCancelled) return;
    CorvTrace2(3, "%s::ReportGesture(%s, %d fingers): reenabling flicks.\n", m_names.className,
               GestureEngineImpl::GetGestureStatus(status), current->PointCount());
    Engine()->SetProperty<bool>(kFlickTemporaryDisable, false);
}

bool FourFingerSwipeRecognizer::StartRememberingFiveFingers(const TouchFramePtr& frame, const char* variantName) {
    const bool started = FourFingerSwipeRecognizer::StartGesture(frame);
    if (started) {
        m_startedWithFive = frame && frame->PointCount() == 5;
        if (m_startedWithFive) {
            CorvTrace2(3, "%s::StartGesture(): 5 fingers down. Should finish the gesture when finger count drops to "
                          "1.\n",
                       variantName);
        }
    }
    return started;
}

void FourFingerSwipeRecognizer::ProcessEndingFiveFingerSwipe(const TouchFramePtr& frame, GestureInfo& info,
                                                             const char* variantName) {
    if (State() == GESTURE_STATE_INPROGRESS && m_startedWithFive && frame) {
        const TouchFramePtr c = Engine()->Clone(frame);
        if (c) {
            c->AddRejectedFingersBack();
            if (!c->HadRejectedFingers() && c->PointCount() == 1) {
                CorvTrace2(3, "%s::ProcessFrame(1 finger left): stopping gesture because it started with 5 "
                              "fingers.\n",
                           variantName);
                c->RemoveAllFingers();
                NFingerSwipeRecognizer::ProcessFrame(c, info);
                return;
            }
        }
    }
    NFingerSwipeRecognizer::ProcessFrame(frame, info);
}

} // namespace gesture
