#pragma once
// Enumerations shared by the whole gesture library: products, gestures, statuses,
// directions and failures. The values are part of the records the host reads.

#include <cstdint>

namespace gesture {

enum eProductId : uint32_t {
    ProductRavik = 0,
    ProductDoltra = 1,
    ProductKesho = 2,
    ProductVunel = 3,
    ProductQuibor = 4,
};

enum eGestureId : uint32_t {
    GestureNone = 0,
    GestureTapClick = 1,
    Gesture1FingerCursor = 2,
    GestureTapDrag = 3,
    Gesture3FingerDrag = 4,
    GesturePanScroll = 5,
    Gesture2FingerSpreadPinch = 6,
    GestureRotate = 7,
    Gesture2Fingers3rdFingerTap = 8,
    Gesture3FingerDoubleTap = 9,
    Gesture3FingerVerticalSwipe = 10,
    Gesture3FingerHorizontalSwipe = 11,
    Gesture4FingerVerticalSwipe = 12,
    Gesture4FingerHorizontalSwipe = 13,
    Gesture4FingerSpreadPinch = 14,
    Gesture3Fingers4thFingerTap = 15,
    Gesture2FingerDoubleTap = 16,
    GestureFlick = 17,
    Gesture3FingerSingleTap = 18,
    Gesture2FingerEdgeSwipe = 19,
    Gesture2FingerSingleTap = 20,
    Gesture1FingerPanScroll = 21,
    Gesture1FingerDoubleTap = 22,
    Gesture2FingerHorizontalSwipe = 23,
    Gesture2FingerVerticalSwipe = 24,
    Gesture1FingerEdgeSwipe = 25,
    Gesture2FingersOnTapArea = 26,
    // Pseudo gesture: callback requests, the engine's own properties, the
    // four-finger cursor scroll, and a sink subscription to every gesture.
    GestureEngineEvent = 27,
    Gesture1FingerLeftMouseEdgeSwipe = 28,
    Gesture1FingerRightMouseEdgeSwipe = 29,
    Gesture1FingerHorizontalSwipe = 30,
};

enum eGestureStatus : uint32_t {
    gestureInactive = 0,
    gestureTracking = 1,
    gestureStarted = 2,
    gestureOngoing = 3,
    gestureStopped = 4,
    gestureCancelled = 5,
    gesturePaused = 6,
    gestureFailed = 7,
};

enum eGestureDirection : uint32_t {
    directionNone = 0,
    directionUp = 1,
    directionDown = 2,
    directionLeft = 3,
    directionRight = 4,
    directionExpand = 5,
    directionContract = 6,
    directionCW = 7,
    directionCCW = 8,
};

enum eGestureFailure : uint32_t {
    failureNone = 0,
    distanceTooLow = 1,
    distanceTooHigh = 2,
    durationTooShort = 3,
    durationTooLong = 4,
    mouseMotion = 5,
    transitionTooSlow = 6,
};

} // namespace gesture
