#include "CrossPlatform/GestureLibrary/GestureInfo.h"

#include "CrossPlatform/GestureLibrary/GestureNames.h"
#include "CrossPlatform/GestureLibrary/Trace.h"

namespace gesture {

void GestureInfo::DebugPrint() const {
    CorvTrace2(3, "Gesture: %s, status: %s, failure: %s, tracking: %d\n", GestureNameOf(gestureId),
               GestureStatusNameOf(status), FailureTextOf(failure), tracking ? 1 : 0);
    CorvTrace2(3, "  confidence: %f, threshold: %f, win factor: %f\n", confidence, startThreshold, winFactor);
    CorvTrace2(3, "  x: %f, y: %f, dx: %f, dy: %f, vx: %f, vy: %f\n", x, y, deltaX, deltaY, velocityX, velocityY);
    CorvTrace2(3, "  angle: %f, zoom: %f, progress: %f, direction: %s\n", angle, zoomFactor, progress,
               GestureDirectionNameOf(initialDirection));
    CorvTrace2(3, "  surface: %f, callback: %u, hint: %u\n", surfaceSize, callbackDelay, hint);
}

} // namespace gesture
