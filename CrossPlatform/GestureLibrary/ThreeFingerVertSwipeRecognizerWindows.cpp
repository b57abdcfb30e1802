/*
 * Adds optional flick suppression to the three-finger vertical swipe. Unless a property allows
 * flicks during the swipe, an accepted start turns them off through a shared engine switch and the
 * stopped report turns them on again.
 */
#include "CrossPlatform/GestureLibrary/ThreeFingerVertSwipeRecognizerWindows.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
// The same switch as in the horizontal swipe for this platform, so the two ids must stay equal.
constexpr uint32_t kFlickTemporaryDisable = 1309;
} // namespace

ThreeFingerVertSwipeRecognizerWindows::ThreeFingerVertSwipeRecognizerWindows(GestureEngineImpl* engine)
    : ThreeFingerVertSwipeRecognizer(engine) {
    CorvTrace2(3, "ThreeFingerVertSwipeRecognizerWindows::ThreeFingerVertSwipeRecognizerWindows()\n");
    // The base constructor has already registered the general swipe properties under this gesture
    // id. This call adds the one for flicks.
    RegisterProperties(engine, Gesture3FingerVerticalSwipe, kWindowsProperties);
}

bool ThreeFingerVertSwipeRecognizerWindows::StartGesture(const TouchFramePtr& frame) {
    // The flick switch is touched only after the base has accepted the start.
    const bool started = ThreeFingerVertSwipeRecognizer::StartGesture(frame);
    // Flicks go off only with a start that is accepted, so a refused one never leaves them off.
    if (started && !Engine()->GetProperty<bool>(THREE_FINGER_VERT_SWIPE_FLICKS_ENABLED)) {
        CorvTrace2(3, "ThreeFingerVertSwipeRecognizerWindows::StartGesture(%d fingers): disabling flicks.\n",
                   frame ? frame->PointCount() : 0);
        Engine()->SetProperty<bool>(kFlickTemporaryDisable, true);
    }
    return started;
}

void ThreeFingerVertSwipeRecognizerWindows::ReportGesture(const TouchFramePtr& current, const TouchFramePtr& previous,
                                                          GestureInfo& info, eGestureStatus status) {
    ThreeFingerVertSwipeRecognizer::ReportGesture(current, previous, info, status);
    // Other statuses leave the switch alone, and so does a swipe that is allowed to keep flicks.
    if (status != gestureStopped || Engine()->GetProperty<bool>(THREE_FINGER_VERT_SWIPE_FLICKS_ENABLED)) return;
    CorvTrace2(3, "ThreeFingerVertSwipeRecognizerWindows::ReportGesture(gestureStopped, %d fingers): reenabling "
                  "flicks.\n",
               current->PointCount());
    // Runs after the base report, so flicks are still off while the stop is reported.
    Engine()->SetProperty<bool>(kFlickTemporaryDisable, false);
}

} // namespace gesture
