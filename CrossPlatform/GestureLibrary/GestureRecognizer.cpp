#include "CrossPlatform/GestureLibrary/GestureRecognizer.h"

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/GestureNames.h"

namespace gesture {

void GestureRecognizer::ProcessFrame(const TouchFramePtr&, GestureInfo& info) {
    info = GestureInfo{};
    info.surfaceSize = m_engine != nullptr ? m_engine->SurfaceSize() : 0.0;
}

void GestureRecognizer::Block() {
    if (m_blocked) return;
    CorvTrace2(4, "GestureRecognizer::Block(), gesture = %s\n", GestureNameOf(GestureId()));
    m_blocked = true;
}

void GestureRecognizer::Resume(const TouchFramePtr&) {
    CorvTrace2(4, "GestureRecognizer::Resume(), gesture = %s\n", GestureNameOf(GestureId()));
    m_blocked = false;
}

void GestureRecognizer::ManageCountdown(const TouchFramePtr& current, const TouchFramePtr& previous,
                                        uint32_t& remaining) const {
    if (remaining == 0 || !previous || !current) return;
    const uint64_t elapsed = current->TimeStamp() - previous->TimeStamp();
    remaining = elapsed >= remaining ? 0 : static_cast<uint32_t>(remaining - elapsed);
    CorvTrace2(3, "GestureRecognizer::ManageCountdown(). %u [ms] remaining.\n", remaining);
}

eGestureDirection GestureRecognizer::SnapAngle(double angle, double tolerance) {
    if (angle < tolerance || angle > 360.0 - tolerance) return directionRight;
    if (angle > 90.0 - tolerance && angle < 90.0 + tolerance) return directionUp;
    if (angle > 180.0 - tolerance && angle < 180.0 + tolerance) return directionLeft;
    if (angle > 270.0 - tolerance && angle < 270.0 + tolerance) return directionDown;
    return directionNone;
}

void GestureRecognizer::SnapCoordinates(eGestureDirection direction, double& x, double& y) {
    switch (direction) {
    case directionUp:
    case directionDown:
        x = 0.0;
        break;
    case directionLeft:
    case directionRight:
        y = 0.0;
        break;
    default:
        break;
    }
}

} // namespace gesture
