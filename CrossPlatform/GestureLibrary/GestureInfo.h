#pragma once
// One gesture record, as recognizers fill it and hosts read it. The layout is
// fixed (the gesture logger writes the record as it stands).

#include <cstddef>
#include <cstdint>

#include "CrossPlatform/GestureLibrary/GestureEnums.h"

namespace gesture {

struct GestureInfo {
    eGestureId gestureId = GestureNone;
    eGestureStatus status = gestureInactive;
    eGestureFailure failure = failureNone;
    bool tracking = false;          // the recognizer wants to start
    double confidence = 0.0;        // exactly kNonExclusiveConfidence: start without arbitration
    double startThreshold = 0.0;    // smallest confidence for an exclusive start
    double winFactor = 1.4;         // how much the best candidate must beat the runner-up
    double x = 0.0;
    double y = 0.0;
    double deltaX = 0.0;
    double deltaY = 0.0;
    double velocityX = 0.0;
    double velocityY = 0.0;
    double angle = 0.0;
    double zoomFactor = 0.0;
    double progress = 0.0;
    eGestureDirection initialDirection = directionNone;
    uint16_t flickFingerCount = 0;  // the two flag bytes; the engine does not read them
    double surfaceSize = 0.0;       // filled by the engine before each recognizer runs
    uint32_t callbackDelay = 0;     // ms until the recognizer wants an empty-report callback
    uint32_t hint = 0;              // hint to the host (2, 3, 4; 0 = none)

    // Formats the record through the global CorvTrace2, which writes nothing.
    void DebugPrint() const;
};

// The confidence that marks a request to start without exclusivity.
inline constexpr double kNonExclusiveConfidence = -0.01;

static_assert(sizeof(GestureInfo) == 136, "GestureInfo is a stored record of 136 bytes");
static_assert(offsetof(GestureInfo, tracking) == 12);
static_assert(offsetof(GestureInfo, confidence) == 16);
static_assert(offsetof(GestureInfo, progress) == 104);
static_assert(offsetof(GestureInfo, initialDirection) == 112);
static_assert(offsetof(GestureInfo, flickFingerCount) == 116);
static_assert(offsetof(GestureInfo, surfaceSize) == 120);
static_assert(offsetof(GestureInfo, callbackDelay) == 128);
static_assert(offsetof(GestureInfo, hint) == 132);

} // namespace gesture
