#include "Mac/Daemon/gestures/QBGestureHandlerDiscreteBase.h"

#include <cmath>
#include <cstdlib>

#include "Mac/Daemon/gestures/GestureLog.h"

namespace {

constexpr const char* kTag = "QBGestureHandlerDiscreteBase";
using gesturelog::LogLevel;

int truncatedPower(int d, double exponent) {
  if (d == 0) return 0;
  const double magnitude = std::pow(std::abs(static_cast<double>(d)), exponent);
  return static_cast<int>(d > 0 ? magnitude : -magnitude);
}

}  // namespace

const char* QBGestureHandlerDiscreteBase::stateName(State state) {
  switch (state) {
    case State::Idle: return "idle";
    case State::Locked: return "locked";
    case State::IdlePaused: return "idle, paused";
    case State::LockedPaused: return "locked, paused";
  }
  return "?";
}

const char* QBGestureHandlerDiscreteBase::eventName(Event event) {
  switch (event) {
    case Event::Start: return "start";
    case Event::Movement: return "movement";
    case Event::End: return "end";
    case Event::Restart: return "restart";
    case Event::RequirePause: return "require pause";
  }
  return "?";
}

const char* QBGestureHandlerDiscreteBase::directionName(int direction) {
  static const char* const kNames[] = {"unknown", "up", "down", "left", "right"};
  return direction >= 0 && direction <= 4 ? kNames[direction] : "unknown";
}

QBGestureHandlerDiscreteBase::QBGestureHandlerDiscreteBase(GestureDevice* device) : QBGestureHandlerBase(device) {}

QBGestureHandlerDiscreteBase::~QBGestureHandlerDiscreteBase() = default;

void QBGestureHandlerDiscreteBase::enter(State next, Event cause) {
  if (next != state_) {
    gesturelog::line(LogLevel::Trace, kTag, "%s: %s --%s--> %s", className(), stateName(state_), eventName(cause),
                     stateName(next));
  }
  state_ = next;
}

void QBGestureHandlerDiscreteBase::setAllowedDirectionsHorizontalVertical(bool horizontal, bool vertical) {
  horizontal_ = horizontal;
  vertical_ = vertical;
}

int QBGestureHandlerDiscreteBase::unitsPerMM(int millimetres) const {
  return static_cast<int>(currentDPI_ * (millimetres / 25.4));
}

int QBGestureHandlerDiscreteBase::thumbwheelGestureStartThreshold() const {
  return thumbwheelGestureStartThresholdFastest() +
         (100 - thumbwheelSensitivity) *
             (thumbwheelGestureStartThresholdSlowest() - thumbwheelGestureStartThresholdFastest()) / 90;
}

int QBGestureHandlerDiscreteBase::thumbwheelGestureActionThreshold() const {
  return thumbwheelGestureActionThresholdFastest() +
         (100 - thumbwheelSensitivity) *
             (thumbwheelGestureActionThresholdSlowest() - thumbwheelGestureActionThresholdFastest()) / 90;
}

int QBGestureHandlerDiscreteBase::applyThumbwheelAcceleration(int d) const { return std::abs(d) > 4 ? d * 2 : d; }
int QBGestureHandlerDiscreteBase::applyXAcceleration(int d) const { return truncatedPower(d, 1.4); }
int QBGestureHandlerDiscreteBase::applyYAcceleration(int d) const { return truncatedPower(d, 1.4); }

int QBGestureHandlerDiscreteBase::determineDirectionFromSigmaDxAndSigmaDy(int dx, int dy) const {
  const int t = unitsPerMM(buttonGestureStartThresholdInMm());
  if (std::abs(dx) > std::abs(dy) && std::abs(dx) > t) return dx > 0 ? 4 : 3;
  if (std::abs(dy) > std::abs(dx) && std::abs(dy) > t) return dy > 0 ? 1 : 2;
  return 0;
}

std::int64_t QBGestureHandlerDiscreteBase::buttonPressDurationInMs() const {
  return static_cast<std::int64_t>((buttonReleasedTime_ - buttonPressedTime_) / 1000000);
}

void QBGestureHandlerDiscreteBase::setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings,
                                                             int /*context*/) {
  currentDPI_ = 400;
  GestureDevice* owner = dravikDevice() ? dravikDevice() : device;
  if (!owner) return;
  const auto properties = owner->deviceProperties();
  if (!properties) return;
  if (properties->contains("k2201FeatureCurrentDPI")) {
    currentDPI_ = static_cast<int>(properties->getInteger("k2201FeatureCurrentDPI"));
    gesturelog::line(LogLevel::Debug, kTag, "[QBGestureHandlerDiscreteBase setupDevice] current mouse DPI = %d",
                     currentDPI_);
  }
  thumbwheelSensitivity =
      static_cast<int>(settings.getInteger("thumbwheelSensitivity") * additionalSensitivityFactorPercent / 100);
  if (properties->contains("kPointerSpeedMultiplier")) {
    currentDPI_ = static_cast<int>(currentDPI_ * properties->getReal("kPointerSpeedMultiplier"));
  }
  if (properties->contains("kDiscreteGestureSpeedMultiplier")) {
    // A zero multiplier would divide by zero: it leaves the DPI as it is.
    const double divisor = properties->getReal("kDiscreteGestureSpeedMultiplier");
    if (divisor != 0) currentDPI_ = static_cast<int>(currentDPI_ / divisor);
  }
}

void QBGestureHandlerDiscreteBase::onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(
    unsigned index, unsigned gesture, int eventType, int period, int dx, int dy, int dist, int angle,
    const AssignmentData& data) {
  assignmentData = data;
  onGestureDxDyGestureEventTypePeriodDxDyDistAngle(index, gesture, eventType, period, dx, dy, dist, angle);
}

void QBGestureHandlerDiscreteBase::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned /*index*/,
                                                                                    unsigned gesture, int eventType,
                                                                                    int /*period*/, int dx, int dy,
                                                                                    int /*dist*/, int /*angle*/) {
  gid_ = gesture;
  int x = dx * horizontalFactor_;
  int y = dy;
  if (2 * std::abs(static_cast<long>(y)) <= std::abs(static_cast<long>(x))) {
    y = 0;
  } else if (2 * std::abs(static_cast<long>(x)) <= std::abs(static_cast<long>(y))) {
    x = 0;
  } else {
    x = y = 0;
    gesturelog::line(LogLevel::Trace, kTag, "-- outside of 30 degrees angle snapping range. Ignoring mouse motion.");
  }
  if (!horizontal_) x = 0;
  if (!vertical_) y = 0;

  int startThreshold, actionThreshold;
  if (gesture == gestureid::kDialRatchet) {
    startThreshold = actionThreshold = 0;
  } else if (gesture == gestureid::kThumbwheel) {
    startThreshold = thumbwheelGestureStartThreshold();
    actionThreshold = thumbwheelGestureActionThreshold();
  } else {
    actionThreshold = unitsPerMM(buttonGestureActionThresholdInMm());
    startThreshold = horizontal_ == vertical_ ? unitsPerMM(buttonGestureStartThresholdInMm()) : 0;
  }

  switch (eventType) {
    case gesturetype::kEnd:
      endGesture();
      return;
    case gesturetype::kStart:
      buttonPressedTime_ = nowNs();
      thresholdReachedAtLeastOnce_ = false;
      previousGestureDirection_ = 0;
      sigmaDx_ = sigmaDy_ = 0;
      enter(State::Idle, Event::Start);
      return;
    case gesturetype::kMovement:
      break;
    default:
      return;
  }

  switch (state_) {
    case State::IdlePaused:
    case State::LockedPaused:
      if (needMorePauseWithDxWithDy(x, y)) return;
      [[fallthrough]];
    case State::Idle:
    case State::Locked:
      accumulateAndStep(x, y, startThreshold, actionThreshold);
      return;
  }
}

bool QBGestureHandlerDiscreteBase::needMorePauseWithDxWithDy(int dx, int dy) {
  const State unpaused = state_ == State::LockedPaused ? State::Locked : State::Idle;
  if (msSince(lastMouseTime_) >= 200) {
    enter(unpaused, Event::Movement);
    return false;
  }
  lastMouseTime_ = nowNs();
  sigmaDx_ += applyXAcceleration(dx);
  sigmaDy_ += applyYAcceleration(dy);
  const int direction = determineDirectionFromSigmaDxAndSigmaDy(sigmaDx_, sigmaDy_);
  if (direction != 0 && direction != directionOfPause_) {
    enter(unpaused, Event::Movement);
    return false;
  }
  return true;
}

void QBGestureHandlerDiscreteBase::accumulateAndStep(int x, int y, int startThreshold, int actionThreshold) {
  lastMouseTime_ = nowNs();
  if (gid_ == gestureid::kThumbwheel) {
    sigmaDx_ += applyThumbwheelAcceleration(x);
  } else if (gid_ == gestureid::kDialRatchet) {
    if (!gestureStarted()) {
      horizontalLocked_ = true;
      enter(State::Locked, Event::Movement);
      onGestureStarted();
    }
    sigmaDx_ += x;
    if (sigmaDx_ != 0) thresholdReachedAtLeastOnce_ = true;
  } else {
    sigmaDx_ += applyXAcceleration(x);
    sigmaDy_ += applyYAcceleration(y);
    gesturelog::line(LogLevel::Trace, kTag, "-- accumulated deltas: (%d, %d), gesture started: %s", sigmaDx_,
                     sigmaDy_, gestureStarted() ? "YES" : "NO");
  }

  if (gestureStarted()) {
    const int v = horizontalLocked_ ? sigmaDx_ : sigmaDy_;
    if (v < -actionThreshold) {
      step(horizontalLocked_ ? 3 : 2);
    } else if (v > actionThreshold) {
      step(horizontalLocked_ ? 4 : 1);
    }
    return;
  }

  if (std::abs(sigmaDx_) >= startThreshold && std::abs(sigmaDx_) > std::abs(sigmaDy_)) {
    horizontalLocked_ = true;
  } else if (std::abs(sigmaDy_) >= startThreshold && std::abs(sigmaDy_) > std::abs(sigmaDx_)) {
    verticalLocked_ = true;
  } else {
    return;
  }
  thresholdReachedAtLeastOnce_ = true;
  enter(requiresPause() ? State::LockedPaused : State::Locked, Event::Movement);
  onGestureStarted();
  sigmaDx_ = sigmaDy_ = 0;
}

void QBGestureHandlerDiscreteBase::step(int direction) {
  if (direction == 3 || direction == 4) {
    sigmaDx_ = 0;
  } else {
    sigmaDy_ = 0;
  }
  const int previous = previousGestureDirection_;
  previousGestureDirection_ = direction;
  switch (direction) {
    case 1: onUpActionWithPreviousDirection(previous); break;
    case 2: onDownActionWithPreviousDirection(previous); break;
    case 3: onLeftActionWithPreviousDirection(previous); break;
    case 4: onRightActionWithPreviousDirection(previous); break;
    default: break;
  }
}

void QBGestureHandlerDiscreteBase::allowGestureToRestart() {
  horizontalLocked_ = verticalLocked_ = false;
  sigmaDx_ = sigmaDy_ = 0;
  enter(requiresPause() ? State::IdlePaused : State::Idle, Event::Restart);
}

void QBGestureHandlerDiscreteBase::requirePause() {
  gesturelog::line(LogLevel::Trace, kTag, "-- setting requirePause = true");
  directionOfPause_ = previousGestureDirection_;
  sigmaDx_ = sigmaDy_ = 0;
  enter(gestureStarted() ? State::LockedPaused : State::IdlePaused, Event::RequirePause);
}

void QBGestureHandlerDiscreteBase::endGesture() {
  buttonReleasedTime_ = nowNs();
  onGestureEnded();
  horizontalLocked_ = verticalLocked_ = false;
  previousGestureDirection_ = 0;
  gestureGroupID.clear();
  enter(State::Idle, Event::End);
}

void QBGestureHandlerDiscreteBase::stopPendingGesture() { endGesture(); }
