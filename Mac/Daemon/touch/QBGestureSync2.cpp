#include "Mac/Daemon/touch/QBGestureSync2.h"

#include <string>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace touch {
namespace {

constexpr const char* kTag = "QBGestureSync2";

const char* boolText(bool value) { return value ? "true" : "false"; }

// A boolean preference: 0 or 1, -1 when it cannot be read.
int readBoolean(SystemPreferenceSource& source, const char* key) {
  const auto value = source.read(key);
  if (!value) {
    corv::trace(kTag, 3, "[_getBooleanSettingOption] ERROR, key:'%s' is not found", key);
    return -1;
  }
  if (value->isBool()) return *value->asBool() ? 1 : 0;
  if (value->isInteger()) {
    const int64_t n = value->integerOr(0);
    if (n == 0 || n == 1) return static_cast<int>(n);
    corv::trace(kTag, 3, "[_getBooleanSettingOption] WARN, key:'%s' value %d", key, static_cast<int>(n));
    return -1;
  }
  corv::trace(kTag, 3, "[_getBooleanSettingOption] ERROR, key:'%s' has invalid type", key);
  return -1;
}

int booleanOr(SystemPreferenceSource& source, const char* key, int fallback) {
  const int value = readBoolean(source, key);
  return value < 0 ? fallback : value;
}

std::optional<int64_t> readInteger(SystemPreferenceSource& source, const char* key) {
  const auto value = source.read(key);
  if (!value || !value->isNumber()) return std::nullopt;
  if (value->isReal()) return static_cast<int64_t>(value->realOr(0));
  return value->readInteger();
}

int integerOr(SystemPreferenceSource& source, const char* key, int fallback) {
  return static_cast<int>(readInteger(source, key).value_or(fallback));
}

int realInto(SystemPreferenceSource& source, const char* key, double fallback, double* out) {
  const auto value = source.read(key);
  double result = fallback;
  if (value && (value->isReal() || value->isInteger())) {
    result = *value->asReal();
  } else if (value && value->isNumber()) {
    corv::trace(kTag, 3, "[_getDoubleSettingOption] WARN, key:'%s' value INVALID NUMBER TYPE", key);
  } else if (value) {
    corv::trace(kTag, 3, "[_getDoubleSettingOption] WARN, key:'%s' value UNKNOWN TYPE", key);
  }
  if (out) *out = result;
  return 1;
}

}  // namespace

void QBGestureSync2::setEnable(bool enable) {
  std::lock_guard lock(mutex_);
  if (!enable && mEnable_) {
    if (mAppCurtainSwipeState_ == StateModified) writeValue(mAppCurtainSwipeValue_);
    mAppCurtainSwipeState_ = StateIdle;
    corv::trace(kTag, 3, "[setEnable] disabled, AppCurtainSwipeState: 'StateIdle'");
  }
  mEnable_ = enable;
}

bool QBGestureSync2::isEnabled() {
  std::lock_guard lock(mutex_);
  return mEnable_;
}

QBGestureSync2::State QBGestureSync2::state() {
  std::lock_guard lock(mutex_);
  return mAppCurtainSwipeState_;
}

bool QBGestureSync2::systemValueDiffers(bool wanted) {
  const int value = readBoolean(source_, kCfsKeyAppCurtainSwipe);
  if (value < 0) {
    corv::trace(kTag, 3, "[_synchronizeAppCurtainSwipeState] system value: 'unknown' new system value: '%s'",
                boolText(wanted));
    mAppCurtainSwipeValue_ = wanted;
    return true;
  }
  mAppCurtainSwipeValue_ = value == 1;
  corv::trace(kTag, 3, "[_synchronizeAppCurtainSwipeState] system value: '%s' requested value: '%s'",
              boolText(mAppCurtainSwipeValue_), boolText(wanted));
  return mAppCurtainSwipeValue_ != wanted;
}

void QBGestureSync2::writeValue(bool value) { source_.write(kCfsKeyAppCurtainSwipe, value); }

void QBGestureSync2::setAppCurtainSwipe(bool wanted) {
  std::lock_guard lock(mutex_);
  if (!mEnable_ || mAppCurtainSwipeState_ != StateIdle) return;
  if (!systemValueDiffers(wanted)) return;
  writeValue(wanted);
  if (mAppCurtainSwipeValue_ != wanted) {
    mAppCurtainSwipeState_ = StateModified;
    corv::trace(kTag, 3, "[setAppCurtainSwipe] 'StateIdle' --> 'StateModified' temporary system value '%s'",
                boolText(wanted));
  } else {
    mAppCurtainSwipeState_ = StateSynchronized;
    corv::trace(kTag, 3, "[setAppCurtainSwipe] 'StateIdle' --> 'StateSynchronized' system value '%s'",
                boolText(wanted));
  }
}

void QBGestureSync2::Restore() {
  std::lock_guard lock(mutex_);
  if (mAppCurtainSwipeState_ != StateModified) return;
  writeValue(mAppCurtainSwipeValue_);
  mAppCurtainSwipeState_ = StateIdle;
  corv::trace(kTag, 3, "[_restoreAppCurtainSwipeState] 'StateModified' --> 'StateIdle', system value: '%s'",
              boolText(mAppCurtainSwipeValue_));
}

int QBGestureSync2::SettingSwapLeftRightButton() const {
  return booleanOr(source_, "com.apple.mouse.swapLeftRightButton", 0);
}
int QBGestureSync2::SettingDoubleClickSpeed(double* v) const {
  return realInto(source_, "com.apple.mouse.doubleClickThreshold", 0.5, v);
}
int QBGestureSync2::SettingTrackpadScrollingSpeed(double* v) const {
  return realInto(source_, "com.apple.trackpad.scrolling", 0.3125, v);
}
int QBGestureSync2::SettingMouseScrollingSpeed(double* v) const {
  return realInto(source_, "com.apple.scrollwheel.scaling", 0.3125, v);
}
int QBGestureSync2::SettingScrollBehavior() const {
  return integerOr(source_, "com.apple.trackpad.scrollBehavior", 1) != 0;
}
int QBGestureSync2::SettingMomentumScroll() const { return booleanOr(source_, "com.apple.trackpad.momentumScroll", 1); }
int QBGestureSync2::SettingCurtainSwipe() const { return readBoolean(source_, kCfsKeyAppCurtainSwipe); }
int QBGestureSync2::SettingTapBehavior() const {
  // GNOME keeps tap-to-click as a boolean.
  const auto value = source_.read("com.apple.mouse.tapBehavior");
  if (value && value->isBool()) return *value->asBool() ? 1 : 0;
  return integerOr(source_, "com.apple.mouse.tapBehavior", 0) > 0;
}
int QBGestureSync2::SettingSecondaryClick() const {
  return booleanOr(source_, "com.apple.trackpad.enableSecondaryClick", 1);
}
int QBGestureSync2::SettingSecondaryClickBehavior(int* v) const {
  if (v) *v = integerOr(source_, "com.apple.trackpad.trackpadCornerClickBehavior", 0);
  return 1;
}
int QBGestureSync2::SettingLookUp() const {
  return integerOr(source_, "com.apple.trackpad.threeFingerTapGesture", 1) != 0;
}
int QBGestureSync2::Setting3FDrag() const { return booleanOr(source_, "com.apple.trackpad.threeFingerDragGesture", 0); }
int QBGestureSync2::SettingTrackingSpeed(double* v) const {
  return realInto(source_, "com.apple.trackpad.scaling", 0.6875, v);
}
int QBGestureSync2::SettingScrollingDirection() const {
  return booleanOr(source_, "com.apple.swipescrolldirection", 1);
}
int QBGestureSync2::SettingScreenZoom() const { return booleanOr(source_, "com.apple.trackpad.pinchGesture", 1); }
int QBGestureSync2::SettingSmartZoom() const {
  return booleanOr(source_, "com.apple.trackpad.twoFingerDoubleTapGesture", 1);
}
int QBGestureSync2::SettingRotate() const { return booleanOr(source_, "com.apple.trackpad.rotateGesture", 1); }
int QBGestureSync2::SettingTwoFingerHorizSwipe() const { return booleanOr(source_, kCfsKeyAppCurtainSwipe, 1); }
int QBGestureSync2::SettingThreeFingerHorizSwipe(int* v) const {
  if (v) *v = integerOr(source_, "com.apple.trackpad.threeFingerHorizSwipeGesture", 0);
  return 1;
}
int QBGestureSync2::SettingFourFingerHorizSwipe(int* v) const {
  if (v) *v = integerOr(source_, "com.apple.trackpad.fourFingerHorizSwipeGesture", 2);
  return 1;
}
int QBGestureSync2::SettingThreeFingerVertSwipe(int* v) const {
  if (v) *v = integerOr(source_, "com.apple.trackpad.threeFingerVertSwipeGesture", 0);
  return 1;
}
int QBGestureSync2::SettingFourFingerVertSwipe(int* v) const {
  if (v) *v = integerOr(source_, "com.apple.trackpad.fourFingerVertSwipeGesture", 2);
  return 1;
}
int QBGestureSync2::SettingTwoFingerLrEdgeSwipe() const {
  return integerOr(source_, "com.apple.trackpad.twoFingerFromRightEdgeSwipeGesture", 1) != 0;
}

}  // namespace touch
