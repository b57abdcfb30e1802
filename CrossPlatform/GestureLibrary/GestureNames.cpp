#include "CrossPlatform/GestureLibrary/GestureNames.h"

#include <array>
#include <cstddef>

namespace gesture {
namespace {

// Indexed by eGestureId. 27 (GestureEngineEvent) has no name of its own.
constexpr std::array<const char*, 31> kGestureNames = {
    "GestureNone",
    "GestureTapClick",
    "Gesture1FingerCursor",
    "GestureTapDrag",
    "Gesture3FingerDrag",
    "GesturePanScroll",
    "Gesture2FingerSpreadPinch",
    "GestureRotate",
    "Gesture2Fingers3rdFingerTap",
    "Gesture3FingerDoubleTap",
    "Gesture3FingerVerticalSwipe",
    "Gesture3FingerHorizontalSwipe",
    "Gesture4FingerVerticalSwipe",
    "Gesture4FingerHorizontalSwipe",
    "Gesture4FingerSpreadPinch",
    "Gesture3Fingers4thFingerTap",
    "Gesture2FingerDoubleTap",
    "GestureFlick",
    "Gesture3FingerSingleTap",
    "Gesture2FingerEdgeSwipe",
    "Gesture2FingerSingleTap",
    "Gesture1FingerPanScroll",
    "Gesture1FingerDoubleTap",
    "Gesture2FingerHorizontalSwipe",
    "Gesture2FingerVerticalSwipe",
    "Gesture1FingerEdgeSwipe",
    "Gesture2FingersOnTapArea",
    "unknown gesture",
    "Gesture1FingerLeftMouseEdgeSwipe",
    "Gesture1FingerRightMouseEdgeSwipe",
    "Gesture1FingerHorizontalSwipe",
};

constexpr std::array<const char*, 8> kStatusNames = {
    "gestureInactive", "gestureTracking", "gestureStarted", "gestureOngoing",
    "gestureStopped",  "gestureCancelled", "gesturePaused", "gestureFailed",
};

constexpr std::array<const char*, 9> kDirectionNames = {
    "directionNone",   "directionUp",        "directionDown", "directionLeft", "directionRight",
    "directionExpand", "directionContract", "directionCW",   "directionCCW",
};

constexpr std::array<const char*, 5> kProductNames = {"Ravik", "Doltra", "Kesho", "Vunel", "Quibor"};

constexpr std::array<const char*, 7> kFailureTexts = {
    "", "distanceTooLow", "distanceTooHigh", "durationTooShort", "durationTooLong", "mouseMotion", "transitionTooSlow",
};

template <std::size_t N>
const char* Lookup(const std::array<const char*, N>& table, uint32_t value, const char* fallback) {
    return value < N ? table[value] : fallback;
}

} // namespace

const char* GestureNameOf(uint32_t gestureId) { return Lookup(kGestureNames, gestureId, "unknown gesture"); }
const char* GestureStatusNameOf(uint32_t status) { return Lookup(kStatusNames, status, "unknown status"); }
const char* GestureDirectionNameOf(uint32_t direction) {
    return Lookup(kDirectionNames, direction, "unknown direction");
}
const char* ProductNameOf(uint32_t productId) { return Lookup(kProductNames, productId, "<unknown product>"); }
const char* FailureTextOf(uint32_t failure) { return Lookup(kFailureTexts, failure, ""); }

} // namespace gesture
