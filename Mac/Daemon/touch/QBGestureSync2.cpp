#include "Mac/Daemon/touch/QBGestureSync2.h"

#include <atomic>
#include <string>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace touch {
namespace {

constexpr const char* kTag = "QBGestureSync2";

class EmptySource final : public SystemPreferenceSource {
 public:
  std::optional<plist::Value> read(const std::string&) override { return std::nullopt; }
  void write(const std::string&, bool) override {}
};

std::atomic<SystemPreferenceSource*>& sourceSlot() {
  static EmptySource empty;
  static std::atomic<SystemPreferenceSource*> slot{&empty};
  return slot;
}

SystemPreferenceSource& source() { return *sourceSlot().load(); }

const char* boolText(bool value) { return value ? "true" : "false"; }

// A boolean preference: 0 or 1, -1 when it cannot be read.
int readBoolean(const char* key) {
  const auto value = source().read(key);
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

int booleanOr(const char* key, int fallback) {
  const int value = readBoolean(key);
  return value < 0 ? fallback : value;
}

std::optional<int64_t> readInteger(const char* key) {
  const auto value = source().read(key);
  if (!value || !value->isNumber()) return std::nullopt;
  if (value->isReal()) return static_cast<int64_t>(value->realOr(0));
  return value->readInteger();
}

int integerOr(const char* key, int fallback) { return static_cast<int>(readInteger(key).value_or(fallback)); }

int realInto(const char* key, double fallback, double* out) {
  const auto value = source().read(key);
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

QBGestureSync2& QBGestureSync2::instance() {
  static QBGestureSync2 sync;
  return sync;
}

void QBGestureSync2::setSource(SystemPreferenceSource* newSource) {
  static EmptySource empty;
  sourceSlot().store(newSource ? newSource : &empty);
}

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
  const int value = readBoolean(kCfsKeyAppCurtainSwipe);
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

void QBGestureSync2::writeValue(bool value) { source().write(kCfsKeyAppCurtainSwipe, value); }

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

int QBGestureSync2::SettingSwapLeftRightButton() { return booleanOr("com.apple.mouse.swapLeftRightButton", 0); }
int QBGestureSync2::SettingDoubleClickSpeed(double* v) { return realInto("com.apple.mouse.doubleClickThreshold", 0.5, v); }
int QBGestureSync2::SettingTrackpadScrollingSpeed(double* v) { return realInto("com.apple.trackpad.scrolling", 0.3125, v); }
int QBGestureSync2::SettingMouseScrollingSpeed(double* v) { return realInto("com.apple.scrollwheel.scaling", 0.3125, v); }
int QBGestureSync2::SettingScrollBehavior() { return integerOr("com.apple.trackpad.scrollBehavior", 1) != 0; }
int QBGestureSync2::SettingMomentumScroll() { return booleanOr("com.apple.trackpad.momentumScroll", 1); }
int QBGestureSync2::SettingCurtainSwipe() { return readBoolean(kCfsKeyAppCurtainSwipe); }
int QBGestureSync2::SettingTapBehavior() {
  // GNOME keeps tap-to-click as a boolean.
  const auto value = source().read("com.apple.mouse.tapBehavior");
  if (value && value->isBool()) return *value->asBool() ? 1 : 0;
  return integerOr("com.apple.mouse.tapBehavior", 0) > 0;
}
int QBGestureSync2::SettingSecondaryClick() { return booleanOr("com.apple.trackpad.enableSecondaryClick", 1); }
int QBGestureSync2::SettingSecondaryClickBehavior(int* v) {
  if (v) *v = integerOr("com.apple.trackpad.trackpadCornerClickBehavior", 0);
  return 1;
}
int QBGestureSync2::SettingLookUp() { return integerOr("com.apple.trackpad.threeFingerTapGesture", 1) != 0; }
int QBGestureSync2::Setting3FDrag() { return booleanOr("com.apple.trackpad.threeFingerDragGesture", 0); }
int QBGestureSync2::SettingTrackingSpeed(double* v) { return realInto("com.apple.trackpad.scaling", 0.6875, v); }
int QBGestureSync2::SettingScrollingDirection() { return booleanOr("com.apple.swipescrolldirection", 1); }
int QBGestureSync2::SettingScreenZoom() { return booleanOr("com.apple.trackpad.pinchGesture", 1); }
int QBGestureSync2::SettingSmartZoom() { return booleanOr("com.apple.trackpad.twoFingerDoubleTapGesture", 1); }
int QBGestureSync2::SettingRotate() { return booleanOr("com.apple.trackpad.rotateGesture", 1); }
int QBGestureSync2::SettingTwoFingerHorizSwipe() { return booleanOr(kCfsKeyAppCurtainSwipe, 1); }
int QBGestureSync2::SettingThreeFingerHorizSwipe(int* v) {
  if (v) *v = integerOr("com.apple.trackpad.threeFingerHorizSwipeGesture", 0);
  return 1;
}
int QBGestureSync2::SettingFourFingerHorizSwipe(int* v) {
  if (v) *v = integerOr("com.apple.trackpad.fourFingerHorizSwipeGesture", 2);
  return 1;
}
int QBGestureSync2::SettingThreeFingerVertSwipe(int* v) {
  if (v) *v = integerOr("com.apple.trackpad.threeFingerVertSwipeGesture", 0);
  return 1;
}
int QBGestureSync2::SettingFourFingerVertSwipe(int* v) {
  if (v) *v = integerOr("com.apple.trackpad.fourFingerVertSwipeGesture", 2);
  return 1;
}
int QBGestureSync2::SettingTwoFingerLrEdgeSwipe() {
  return integerOr("com.apple.trackpad.twoFingerFromRightEdgeSwipeGesture", 1) != 0;
}

}  // namespace touch
