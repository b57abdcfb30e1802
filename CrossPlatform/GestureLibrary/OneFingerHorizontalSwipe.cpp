/*
 * Brackets the base pan scroll with the flick switch: a successful start sets the property, and
 * the next report clears it before the base fills in the result. Motion, direction and stopping
 * stay with the base class.
 */
#include "CrossPlatform/GestureLibrary/OneFingerHorizontalSwipe.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

namespace {
constexpr uint32_t kFlickTemporaryDisable = 1309;
} // namespace

OneFingerHorizontalSwipe::OneFingerHorizontalSwipe(GestureEngineImpl* engine)
    : OneFingerPanScroll(engine, Gesture1FingerHorizontalSwipe, kNameWord, kIdBase) {
    // Set after the base constructor, which registers the properties under names built from
    // kNameWord.
    engine->SetProperty<bool>("ONE_FINGER_HORIZONTAL_SWIPE_SWIPE_MODE_HORIZONTAL", true);
    engine->SetProperty<bool>("ONE_FINGER_HORIZONTAL_SWIPE_VERTICAL", false);
}

bool OneFingerHorizontalSwipe::StartGesture(const TouchFramePtr& frame) {
    const bool started = OneFingerPanScroll::StartGesture(frame);
    if (started) Engine()->SetProperty<bool>(kFlickTemporaryDisable, true);
    return started;
}

void OneFingerHorizontalSwipe::ReportGesture(const TouchFramePtr& frame, GestureInfo& info, eGestureStatus status) {
    // Every report switches flicks on again: they stay off from the start to the next report.
    Engine()->SetProperty<bool>(kFlickTemporaryDisable, false);
    OneFingerPanScroll::ReportGesture(frame, info, status);
}

} // namespace gesture
