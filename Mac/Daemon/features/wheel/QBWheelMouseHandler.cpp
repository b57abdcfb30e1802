/*
 * Turns wheel counts into scroll posts. Each period of a report is timed against the last post,
 * run through the ratchet detector, the hysteresis and the disturbance filter, and converted to a
 * speed. That speed feeds a running average, which picks the gain on an acceleration curve; the
 * resulting pixels go to the sink. The average and the last post time live in the services' post
 * state, not in the handler.
 */
#include "Mac/Daemon/features/wheel/QBWheelMouseHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace {
constexpr const char* kTag = "QBWheelMouseHandler";
constexpr int kCurvePoints = 5;
}  // namespace

// Leaves the three filters null, which is why every use of them is guarded; the counts then go
// through unfiltered.
QBWheelMouseHandler::QBWheelMouseHandler(WheelServices& services)
    : services_(services), sink_(services.newScrollOutput()) {}

QBWheelMouseHandler::QBWheelMouseHandler(WheelServices& services, const defaults::UserDefaults& tuning)
    : QBWheelMouseHandler(services) {
  hysteresis_ = std::make_unique<QBWheelHysteresis>(tuning, services.clock());
  ratchetDetect_ = std::make_unique<QBWheelRatchetDetect>();
  disturbanceFilter_ = std::make_unique<QBWheelDisturbanceFilter>(tuning, services.clock());
}

void QBWheelMouseHandler::deInit() {
  if (disturbanceFilter_) disturbanceFilter_->deInit();
}

double QBWheelMouseHandler::smoothedSpeed() const { return services_.postState().smoothed; }

void QBWheelMouseHandler::setWheelMultiplier(int multiplier) {
  multiplier_ = multiplier;
  if (hysteresis_) {
    hysteresis_->setWheelMultiplier(multiplier);
    // Tuning is read again here, so changed defaults take effect when the multiplier is set.
    hysteresis_->readPreferences();
  }
  if (ratchetDetect_) ratchetDetect_->setWheelMultiplier(multiplier);
  if (disturbanceFilter_) disturbanceFilter_->readPreferences();
}

void QBWheelMouseHandler::setFreewheelMode(bool freewheel) {
  freewheel_ = freewheel;
  if (hysteresis_) hysteresis_->setFreewheelMode(freewheel);
}

void QBWheelMouseHandler::wheelDisturbance() {
  if (disturbanceFilter_) disturbanceFilter_->wheelDisturbance();
}

void QBWheelMouseHandler::OnMouseWheelWithPeriodDeltaVDeltaH(unsigned count, int deltaV, int /*deltaH*/) {
  if (count == 0) return;
  const int delta = naturalScroll_ ? -deltaV : deltaV;
  // Each period posts the same delta; the index lets the post recognize the last one.
  for (unsigned pnum = 0; pnum < count; ++pnum)
    postMouseWheelHorizontalAccelerateScrollphasePcountPnum(delta, 0, accelerate_, 0, count, pnum);
}

void QBWheelMouseHandler::postMouseWheelHorizontalAccelerateScrollphasePcountPnum(int wheel, int, bool,
                                                                                 int scrollphase, unsigned pcount,
                                                                                 unsigned pnum) {
  WheelServices::PostState& state = services_.postState();
  // Zero would otherwise reach the divisions below.
  const int m = multiplier_ != 0 ? multiplier_ : 1;
  const unsigned pc = pcount != 0 ? pcount : 1;
  const double scale = 1.0 / (m * kCountsPerInch);
  const std::uint64_t now = services_.clock().upTimeInNanoSeconds();

  double elapsed = 0, adjusted = 0, period = kMaxPeriod;
  if (state.lastPost != 0) {
    // The signed difference turns a last post later than `now` into a small negative time instead
    // of an enormous one.
    elapsed = static_cast<double>(static_cast<std::int64_t>(now - state.lastPost)) / 1e9;
    // 0.04 s for a report of 4 periods is 0.01 s each.
    adjusted = elapsed / pc;
    corv::trace(kTag, 4, "QBWheelMouseHandler: elapsed is %f, adjusted is %f", elapsed, adjusted);
    if (ratchetDetect_) ratchetDetect_->timeSinceLastReport(elapsed);
    if (adjusted < kMinPeriod) {
      period = kMinPeriod;
    } else if (adjusted >= kMaxPeriod) {
      period = kMaxPeriod;
      // After a long pause the old speed says nothing about the new motion, so the average starts
      // over.
      state.smoothed = 0;
    } else {
      period = adjusted;
    }
  } else if (ratchetDetect_) {
    ratchetDetect_->reset();
  }
  // Only the last period moves the stamp; otherwise the later periods of a report would measure
  // the tiny gap to the one before.
  if (pnum == pc - 1) state.lastPost = now;

  double inches = wheel * scale;
  if (ratchetDetect_) {
    // Called in free spin too, so the detector sees all counts, though its steps are used only
    // when ratcheted.
    const int steps = ratchetDetect_->ratchetSteps(wheel);
    if (!freewheel_) inches = steps * scale;
  }
  if (hysteresis_) wheel = hysteresis_->filterWheelMotion(wheel);
  if (disturbanceFilter_ && (m > 1 || freewheel_ || forceWheelDisturbanceFilter_))
    wheel = disturbanceFilter_->filterWheelMotionPeriodCount(wheel, static_cast<int>(pc));

  // A swallowed movement is not skipped: its speed of 0 still pulls the average down.
  const double wheelSpeed = scale * wheel / period;
  state.smoothed = state.smoothed * kSmoothing + std::fabs(wheelSpeed) * (1 - kSmoothing);
  const double screenSpeed = screenIPSFromFingerIPSSmoothed(wheelSpeed, state.smoothed);
  // The period cancels out of the distance, as the speed was divided by it; it acts only through
  // the average that selects the gain.
  const double pixels = screenDPI_ * screenSpeed * period;
  corv::trace(kTag, 4,
              "QBWheelMouseHandler: injecting wheel via cgevent (wheel=%d, elap=%f, adj=%f, p=%u/%u period=%f, "
              "wips=%f, smoo=%f, ips=%f, pix=%f)",
              wheel, elapsed, adjusted, pnum, pc, period, wheelSpeed, state.smoothed, screenSpeed, pixels);

  ScrollPost post;
  // Asked for each post, so pressing Shift in mid-scroll turns the following posts sideways.
  const bool horizontal = horizontalOnly_ || services_.shiftHeld();
  if (horizontal) {
    // The inches are magnitudes; the direction is carried by the sign of the pixels.
    post.x = -pixels;
    post.xInches = std::fabs(inches);
  } else {
    post.y = pixels;
    post.yInches = std::fabs(inches);
  }
  post.scrollPhase = scrollphase;
  post.timestamp = now;
  post.yFixedLineFactor = yFixedLineFactor_;
  if (sink_) sink_(post);
}

double QBWheelMouseHandler::screenIPSFromFingerIPSSmoothed(double wheelSpeed, double smoothed) const {
  corv::trace(kTag, 4, "Wheel is moving at %f IPS, scrolling speed is %f, freewheel is %d", smoothed, scrollingSpeed_,
              freewheel_ ? 1 : 0);
  std::array<double, kCurvePoints> gain{};
  // The scrolling speed scales the gain's distance from 1: a curve value of 3 at speed 0.5 gives
  // 2, and speed 0 gives 1 everywhere.
  for (int i = 0; i < kCurvePoints; ++i) gain[i] = (kYAccelerationCurve[i] - 1) * scrollingSpeed_ + 1;
  const double s = std::fabs(smoothed);
  for (int i = 1; i < kCurvePoints; ++i) {
    if (s < kXAccelerationCurve[i]) {
      // Interpolates within the segment: halfway between gains 2 and 4 the factor is 3. The
      // smoothed speed picks the gain, but the current speed, with its sign, is multiplied.
      const double t = (s - kXAccelerationCurve[i - 1]) / (kXAccelerationCurve[i] - kXAccelerationCurve[i - 1]);
      return (gain[i - 1] + (gain[i] - gain[i - 1]) * t) * wheelSpeed;
    }
  }
  // Beyond the last point the gain stays level.
  return gain[kCurvePoints - 1] * wheelSpeed;
}
