// Touch scrolling: scroll-phase gesture events and accelerated wheel events for the pans and
// the two-finger vertical swipe, flicks, and the decaying momentum wheel events of the
// inertia timer.
#include <algorithm>
#include <cmath>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/QBGestureDevice.h"

namespace touch {
namespace {

constexpr const char* kTag = "QBGestureDevice";
using namespace gesture;

constexpr uint64_t kInertiaStepNs = 12000000;
constexpr double kInertiaDecay = 0.955;
constexpr double kInertiaStopVelocity = 0.04;
constexpr double kInertiaStartSquared = 6.25;

bool horizontalAllowed(uint32_t direction) { return direction != directionUp && direction != directionDown; }
bool verticalAllowed(uint32_t direction) { return direction != directionLeft && direction != directionRight; }
uint16_t motionCode(uint32_t direction) { return direction == directionLeft || direction == directionRight ? 1 : 2; }
double sign(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

}  // namespace

double QBGestureDevice::screenIPSFromFingerIPSSmoothed(double v, double s) const {
  const double* speeds = getXAccelerationCurve();
  const double* gains = getYAccelerationCurve();
  if (!speeds || !gains) return v;
  double g[4];
  for (int i = 0; i < 4; ++i) g[i] = (gains[i] - 1) * m_scrollSpeed + 1;
  const double a = std::fabs(s);
  double gain = g[3];
  for (int k = 1; k <= 3; ++k) {
    if (a < speeds[k]) {
      gain = g[k - 1] + (g[k] - g[k - 1]) * (a - speeds[k - 1]) / (speeds[k] - speeds[k - 1]);
      break;
    }
  }
  return gain * v;
}

double QBGestureDevice::multiplierBasedOnOrthagonalityAndSpeed(double x, double y) {
  const double r = std::sqrt(x * x + y * y);
  if (r == 0) return 0;
  const double o = std::fabs(std::fabs(x) - std::fabs(y)) / r;
  const double k = std::atan((2 - 1 / r) * 6.14205039) / 3.1415927 + 0.5;
  return (1 - k) * o + k;
}

void QBGestureDevice::raiseBoost(double y) {
  const double byVelocity = std::fabs(y) / 10;
  double b = std::isnan(wheelVerticalDistance) ? byVelocity : std::min(byVelocity, 5 * std::fabs(wheelVerticalDistance));
  b = std::min(b, 10.0);
  const int boost = static_cast<int>(b);
  if (wheelInertiaBoost < boost) wheelInertiaBoost = boost;
}

void QBGestureDevice::startInertia(uint64_t time, const char* why) {
  if (wheelScrollPhase != 0) {
    injector_->InjectScroll(0, 0, 0, 0, 4, 0, time, bLocalAppCurtainSwipe, false);
    wheelScrollPhase = 0;
  }
  wheelInertiaTerminate = false;
  wheelInertiaPhase = 0;
  requestWheelInertiaCallbackCurtimeWhy(kInertiaStepNs, time, why);
}

void QBGestureDevice::handleScroll(const GestureInfo& info, int p, uint64_t actionTime, uint64_t fingerTime,
                                   std::span<const TouchPoint> fingers, int fingerCount) {
  if (!injector_) return;
  const uint32_t dir = info.initialDirection;
  const uint16_t motion = motionCode(dir);
  const bool stopped = info.status == gestureStopped;
  const bool ended = stopped || info.status == gestureCancelled;
  double ox = 0, oy = 0;
  unsigned mask = 0;

  injector_->SetSamePointsInNextEvent(true);
  if (ended) {
    bScrollPanInProgress = false;
    injector_->InjectEvent(29, 6, 62, actionTime, fingerTime, fingers, fingerCount, p, 0, motion, 0, 0, 0, 0, 0, info.x,
                           info.y);
  } else if (info.status == gestureStarted) {
    bScrollPanInProgress = true;
    scrollVelocityX = scrollVelocityY = 0;
    scrollVelocityXSmoothedForAccel = scrollVelocityYSmoothedForAccel = 0;
    wheelInertiaX = wheelInertiaY = 0;
    wheelVerticalDistance = 0;
    mask = dir == directionUp ? 1 : dir == directionDown ? 2 : dir == directionLeft ? 4 : dir == directionRight ? 8 : 0;
    ox = horizontalAllowed(dir) ? sign(500 * unit_ * info.deltaX) : 0;
    oy = verticalAllowed(dir) ? sign(500 * unit_ * info.deltaY) : 0;
    injector_->InjectEvent(29, 0, 0, actionTime, fingerTime, fingers, fingerCount, p, mask, motion, -ox, oy, 0, 0, 0,
                           info.x, info.y);
    injector_->InjectEvent(29, 6, 61, actionTime, fingerTime, fingers, fingerCount, p, mask, motion, -ox, oy, 0, 0, 0,
                           info.x, info.y);
  } else {
    ox = 500 * unit_ * info.deltaX;
    oy = 500 * unit_ * info.deltaY;
  }
  injector_->SetSamePointsInNextEvent(false);
  injector_->InjectEvent(29, 6, 0, actionTime, fingerTime, fingers, fingerCount, p, mask, motion, -ox, oy, 0, 0, 0,
                         info.x, info.y);

  if (info.deltaY != 0 && !(wheelVerticalDistance != 0 && sign(info.deltaY) == sign(wheelVerticalDistance)))
    wheelVerticalDistance = 0;
  wheelVerticalDistance += info.deltaY * unit_;

  const double vX = horizontalAllowed(dir) ? info.velocityX * unit_ : 0;
  const double vY = verticalAllowed(dir) ? info.velocityY * unit_ : 0;
  const auto smooth = [](double v, double s) {
    const double next = 0.01 * v + 0.99 * s;
    return std::fabs(next) < std::fabs(v) ? v : next;
  };
  scrollVelocityXSmoothedForAccel = smooth(vX, scrollVelocityXSmoothedForAccel);
  scrollVelocityYSmoothedForAccel = smooth(vY, scrollVelocityYSmoothedForAccel);
  const double m = multiplierBasedOnOrthagonalityAndSpeed(vX, vY);
  scrollVelocityX = m * vX;
  scrollVelocityY = m * vY;
  const double X = period_ * 100 * screenIPSFromFingerIPSSmoothed(scrollVelocityX, scrollVelocityXSmoothedForAccel);
  const double Y = period_ * 100 * screenIPSFromFingerIPSSmoothed(scrollVelocityY, scrollVelocityYSmoothedForAccel);

  if (ended) {
    if (wheelScrollPhase != 0) {
      injector_->InjectScroll(0, 0, 0, 0, 4, 0, actionTime, bLocalAppCurtainSwipe, false);
      wheelScrollPhase = 0;
    }
  } else if (X != 0 || Y != 0) {
    if (wheelInertiaCallbackTime != 0) {
      corv::trace(kTag, 3, "Swipe wheel events not generated while wheel inertia in progress");
    } else {
      wheelScrollPhase = wheelScrollPhase == 0 ? 1 : 2;
      injector_->InjectScroll(X, Y, std::fabs(scrollVelocityX * period_), std::fabs(scrollVelocityY * period_),
                              wheelScrollPhase, 0, actionTime, bLocalAppCurtainSwipe, false);
    }
  }

  if (bScrollingInertia && stopped && X * X + Y * Y > kInertiaStartSquared) {
    wheelInertiaX = X;
    wheelInertiaY = Y;
    raiseBoost(Y);
    if (wheelInertiaCallbackTime == 0) startInertia(actionTime, "because we are handling a scroll");
  }
}

void QBGestureDevice::handleFlick(const GestureInfo& info, int status, uint64_t actionTime,
                                  std::span<const TouchPoint>, int fingerCount) {
  if (status == gestureStopped || status == gestureCancelled) {
    if (wheelInertiaCallbackTime != 0) {
      corv::trace(kTag, 3, "abandoning wheel inertia callback id#%d because we want to stop it faster\n",
                  wheelInertiaCallbackIdentifier);
      ++wheelInertiaCallbackIdentifier;
      wheelInertiaCallbackTime = actionTime;
      wheelInertiaTerminate = true;
      corv::trace(kTag, 3, "performing wheel inertia callback with new id#%d\n", wheelInertiaCallbackIdentifier);
      ++wheelInertiaCallbacksActive;  // this run counts itself out like a timer would
      processWheelInertiaCallback(wheelInertiaCallbackIdentifier);
    }
    return;
  }
  if (status != gestureStarted || !injector_) return;
  const bool mayProceed = fingerCount == 0 && !bGesturesInProgressBeforeGestureProcessing;
  if (mayProceed)
    corv::trace(kTag, 3, "Flick ends up with zero fingers and no other gesture is active. Flick should proceed.");
  if (bScrollPanInProgressBeforeGestureProcessing)
    corv::trace(kTag, 3, "Pan/Scroll gesture in progress or was in progress before the flick.");
  if (!bScrollingEnabled || (!mayProceed && !bScrollPanInProgressBeforeGestureProcessing)) {
    corv::trace(kTag, 3, "Ignoring flick.");
    return;
  }
  corv::trace(kTag, 3, "Flick with velocity %g,%g", info.velocityX, info.velocityY);
  const uint32_t dir = info.initialDirection;
  const double fX = horizontalAllowed(dir) ? info.velocityX * unit_ : 0;
  const double fY = verticalAllowed(dir) ? info.velocityY * unit_ : 0;
  const double m = multiplierBasedOnOrthagonalityAndSpeed(fX, fY);
  const double gX = screenIPSFromFingerIPSSmoothed(m * fX, m * fX);
  const double gY = screenIPSFromFingerIPSSmoothed(m * fY, m * fY);
  if (gX * gX + gY * gY > kInertiaStartSquared) {
    wheelInertiaX = gX;
    wheelInertiaY = gY;
    raiseBoost(gY);
    if (wheelInertiaCallbackTime == 0) startInertia(actionTime, "because we are handling a flick");
  }
}

void QBGestureDevice::requestWheelInertiaCallbackCurtimeWhy(uint64_t delay, uint64_t curtime, const char* why) {
  std::lock_guard lock(mutex_);
  if (wheelInertiaCallbackTime != 0) {
    corv::trace(kTag, 3, "Abandoning wheel intertia callback id#%d\n", wheelInertiaCallbackIdentifier);
    ++wheelInertiaCallbackIdentifier;
  }
  ++wheelInertiaCallbacksActive;
  wheelInertiaCallbackTime = curtime + delay;
  double seconds = playbackSpeed * static_cast<double>(delay) / 1e9;
  if (seconds <= 0) seconds = 0.0001;
  corv::trace(kTag, 3, "Requesting wheel inertia callback id#%d %s, so there is now %d inflight",
              wheelInertiaCallbackIdentifier, why, wheelInertiaCallbacksActive);
  const int id = wheelInertiaCallbackIdentifier;
  schedule(seconds, [this, id] { processWheelInertiaCallback(id); });
}

void QBGestureDevice::processWheelInertiaCallback(int identifier) {
  corv::trace(kTag, 3, "processWheelInertiaCallback id#%d starting\n", identifier);
  bool finished = false;
  {
    std::lock_guard lock(mutex_);
    const uint64_t now = upTime();
    const uint64_t c = playbackSpeed == 1 ? now : wheelInertiaCallbackTime;
    if (synchronousPlayback != 0 && !(playbackSpeed == 1 && now < wheelInertiaCallbackTime)) {
      const auto rel = [this](uint64_t t) {
        return t == 0 ? 0.0 : static_cast<double>(static_cast<int64_t>(t) - synchronousPlayback) / 1e9;
      };
      const bool reportFirst = nextReportExpectedTime != 0 && nextReportExpectedTime < wheelInertiaCallbackTime;
      const bool emptyFirst = emptyReportCallbackTime != 0 && emptyReportCallbackTime < wheelInertiaCallbackTime;
      char line[160];
      if (reportFirst || emptyFirst) {
        std::snprintf(line, sizeof line, "skip pwi=%f, its %f, nextrpt=%f pef=%f", rel(wheelInertiaCallbackTime),
                      rel(now), rel(nextReportExpectedTime), rel(emptyReportCallbackTime));
        if (logger_) logger_->log(line);
        corv::trace(kTag, 3, "pausing processWheelInertiaCallback for overdue report or gestureCallback\n");
        schedule(0.001, [this, identifier] { processWheelInertiaCallback(identifier); });
        return;
      }
      std::snprintf(line, sizeof line, "do pwi=%f, its %f, nextrpt=%f pef=%f", rel(wheelInertiaCallbackTime), rel(now),
                    rel(nextReportExpectedTime), rel(emptyReportCallbackTime));
      if (logger_) logger_->log(line);
    }
    if (identifier != wheelInertiaCallbackIdentifier) {
      corv::trace(kTag, 3, "Ignoring wheel inertia callback id#%d because callbackid is now %d\n", identifier,
                  wheelInertiaCallbackIdentifier);
    } else if (wheelInertiaCallbackTime == 0) {
      corv::trace(kTag, 3, "Ignoring wheel inertia callback id#%d because callbacktime is set to 0\n", identifier);
    } else {
      const uint64_t due = wheelInertiaCallbackTime;
      wheelInertiaCallbackTime = 0;
      ++wheelInertiaCallbackIdentifier;
      processWheelInertiaCurtime(due, c);
      finished = true;
    }
    --wheelInertiaCallbacksActive;
  }
  if (finished) corv::trace(kTag, 3, "processWheelInertiaCallback id#%d finished\n", identifier);
}

void QBGestureDevice::processWheelInertiaCurtime(uint64_t, uint64_t c) {
  if (!injector_) return;
  if (wheelInertiaPhase < 2) ++wheelInertiaPhase;
  if (wheelInertiaBoost < 1) {
    const auto decay = [](double v) { return v * kInertiaDecay * std::fabs(v) / (0.07 + std::fabs(v)); };
    wheelInertiaX = decay(wheelInertiaX);
    wheelInertiaY = decay(wheelInertiaY);
  } else {
    wheelInertiaX /= kInertiaDecay;
    wheelInertiaY /= kInertiaDecay;
    --wheelInertiaBoost;
  }
  int phase = wheelInertiaPhase;
  double x = 0, y = 0;
  bool again = false;
  if (!wheelInertiaTerminate &&
      (std::fabs(wheelInertiaX) > kInertiaStopVelocity || std::fabs(wheelInertiaY) > kInertiaStopVelocity)) {
    x = 1.2 * wheelInertiaX;
    y = 1.2 * wheelInertiaY;
    again = true;
  } else {
    phase = 3;
  }
  injector_->InjectScroll(x, y, again ? std::fabs(0.012 * wheelInertiaX) : 0, again ? std::fabs(0.012 * wheelInertiaY) : 0,
                          0, phase, c, bLocalAppCurtainSwipe, false);
  if (again) requestWheelInertiaCallbackCurtimeWhy(kInertiaStepNs, c, "to continue inertia");
}

}  // namespace touch
