/*
 * Adds flick suppression to the three-finger horizontal swipe. An accepted start sets a shared
 * engine property that turns flicks off, and the report that ends the swipe clears it again.
 */
#include "CrossPlatform/GestureLibrary/ThreeFingerHorzSwipeRecognizerWindows.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
// The vertical swipe for the same platform uses the same property id, so both act on one switch in
// the engine.
constexpr uint32_t kFlickTemporaryDisable = 1309;
} // namespace

ThreeFingerHorzSwipeRecognizerWindows::ThreeFingerHorzSwipeRecognizerWindows(GestureEngineImpl* engine)
    : ThreeFingerHorzSwipeRecognizer(engine) {
    CorvTrace2(3, "ThreeFingerHorzSwipeRecognizerWindows::ThreeFingerHorzSwipeRecognizerWindows()\n");
}

bool ThreeFingerHorzSwipeRecognizerWindows::StartGesture(const TouchFramePtr& frame) {
    // The base decides first, and its answer is returned unchanged.
    const bool started = ThreeFingerHorzSwipeRecognizer::StartGesture(frame);
    // Flicks go off only with a start that is accepted, so a refused one never leaves them off.
    if (started) {
        CorvTrace2(3, "ThreeFingerHorzSwipeRecognizerWindows::StartGesture(%d fingers): disabling flicks.\n",
                   frame ? frame->PointCount() : 0);
        Engine()->SetProperty<bool>(kFlickTemporaryDisable, true);
    }
    return started;
}

void ThreeFingerHorzSwipeRecognizerWindows::ReportGesture(const TouchFramePtr& current, const TouchFramePtr& previous,
                                                          GestureInfo& info, eGestureStatus status) {
    // The base reports before flicks return, so they are still off while the final report is made.
    ThreeFingerHorzSwipeRecognizer::ReportGesture(current, previous, info, status);
    if (status == gestureStopped) {
        CorvTrace2(3, "ThreeFingerHorzSwipeRecognizerWindows::ReportGesture(gestureStopped, %d fingers): reenabling "
                      "flicks.\n",
                   current->PointCount());
    }
    // A cancelled swipe must clear the switch too, or flicks would stay off after it.
    if (status == gestureStopped || status == gestureCancelled) Engine()->SetProperty<bool>(kFlickTemporaryDisable, false);
}

} // namespace gesture
