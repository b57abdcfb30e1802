#include "Mac/Daemon/touch/InjectorGestureInjection.h"

#include <vector>

namespace touch {
namespace {

std::vector<input::TouchPoint> platformPoints(std::span<const gesture::TouchPoint> fingers, int count) {
  std::vector<input::TouchPoint> points;
  for (int i = 0; i < count && i < static_cast<int>(fingers.size()); ++i)
    points.push_back({fingers[i].x, fingers[i].y, fingers[i].fingerId, fingers[i].width, fingers[i].height});
  return points;
}

}  // namespace

InjectorGestureInjection::InjectorGestureInjection(std::unique_ptr<input::QBInjector> injector,
                                                   input::DesktopCommands& desktop)
    : injector_(std::move(injector)), desktop_(desktop) {}

std::unique_ptr<GestureInjection> InjectorGestureInjection::make(const input::QBInjectorFactory& injectors,
                                                                 input::DesktopCommands& desktop, double unit,
                                                                 double width, double height,
                                                                 input::QBGestureLogger* logger) {
  auto injector = injectors.newInjectorWithUnitWidthHeightLogger(unit, width, height, logger);
  if (!injector) return nullptr;
  return std::make_unique<InjectorGestureInjection>(std::move(injector), desktop);
}

void InjectorGestureInjection::setNaturalScrolling(bool natural) { injector_->setNaturalScrolling(natural); }
void InjectorGestureInjection::setSilent(bool silent) { injector_->setSilent(silent); }
void InjectorGestureInjection::frameStart() { injector_->frameStart(); }

void InjectorGestureInjection::frameEnd(uint64_t frameTime, uint64_t fingerTime, double unit, double width,
                                        double height, std::span<const gesture::TouchPoint> fingers, int fingerCount) {
  const auto points = platformPoints(fingers, fingerCount);
  injector_->frameEndTimeFingertimeUnitWidthHeightFingersFingercountLogger(frameTime, fingerTime, unit, width, height,
                                                                          points, fingerCount, nullptr);
}

void InjectorGestureInjection::SetSamePointsInNextEvent(bool same) { injector_->SetSamePointsInNextEvent(same); }

void InjectorGestureInjection::InjectEvent(int type, int subtype, int begend, uint64_t actionTime,
                                           uint64_t fingerTime, std::span<const gesture::TouchPoint> fingers,
                                           int fingerCount, int state, unsigned swipeMask, uint16_t motion,
                                           double dx, double dy, double progress, double vx, double vy, double cx,
                                           double cy) {
  const auto points = platformPoints(fingers, fingerCount);
  injector_->InjectEventTypeSubtypeBegendActiontimeFingertimeFingersFingercountStateSwipemaskMotionDxDyProgressVxVyCxCy(
      type, subtype, begend, actionTime, fingerTime, points, fingerCount, state, swipeMask, motion, dx, dy, progress,
      vx, vy, cx, cy);
}

void InjectorGestureInjection::InjectZoom(uint64_t actionTime, uint64_t fingerTime,
                                          std::span<const gesture::TouchPoint> fingers, int fingerCount, int state,
                                          unsigned swipeMask, double scaleFactor, double cx, double cy) {
  const auto points = platformPoints(fingers, fingerCount);
  injector_->InjectZoomWithactiontimeFingertimeFingersFingercountStateSwipemaskScaleFactorCxCy(
      actionTime, fingerTime, points, fingerCount, state, swipeMask, scaleFactor, cx, cy);
}

void InjectorGestureInjection::InjectRotate(uint64_t actionTime, uint64_t fingerTime,
                                            std::span<const gesture::TouchPoint> fingers, int fingerCount, int state,
                                            unsigned swipeMask, double rotation, double cx, double cy) {
  const auto points = platformPoints(fingers, fingerCount);
  injector_->InjectRotateWithActiontimeFingertimeFingersFingercountStateSwipemaskRotationCxCy(
      actionTime, fingerTime, points, fingerCount, state, swipeMask, rotation, cx, cy);
}

void InjectorGestureInjection::InjectMouseRelativeEvent(double x, double y, int eventType) {
  injector_->InjectMouseRelativeEventXYEventType(x, y, eventType);
}

void InjectorGestureInjection::InjectScroll(double x, double y, double xInches, double yInches, int scrollPhase,
                                            int inertia, uint64_t timestamp, bool pageswipe, bool applyHysteresis) {
  injector_->InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresis(
      x, y, xInches, yInches, scrollPhase, inertia, timestamp, pageswipe, applyHysteresis);
}

void InjectorGestureInjection::InjectDictionaryLookup() { injector_->InjectDictionaryLookup(); }
void InjectorGestureInjection::InjectSmartZoom() { injector_->InjectSmartZoom(); }
bool InjectorGestureInjection::isNotificationCenterOpen() {
  return input::QBInjector::isNotificationCenterOpen(desktop_);
}
void InjectorGestureInjection::injectNotificationCenterToggle() {
  input::QBInjector::injectNotificationCenterToggle(desktop_);
}

void InjectorGestureInjection::InjectDockAction(int index) {
  switch (index) {
    case 0: input::QBInjector::InjectMissionControl(desktop_); break;
    case 1: input::QBInjector::InjectAppExpose(desktop_); break;
    case 2: input::QBInjector::InjectShowDesktop(desktop_); break;
    case 3: input::QBInjector::InjectLaunchpad(desktop_); break;
    default: break;
  }
}

// Moved (5) and dragged (6) leave the virtual pointer alike, as relative motion, so the
// pointer's button state changes nothing of what is posted and is not asked for.
bool InjectorGestureInjection::primaryButtonDown() { return false; }

}  // namespace touch
