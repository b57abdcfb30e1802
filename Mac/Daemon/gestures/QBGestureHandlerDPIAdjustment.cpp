#include "Mac/Daemon/gestures/QBGestureHandlerDPIAdjustment.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Mac/Common/Settings/PointerSpeedDefault.h"
#include "Mac/Daemon/gestures/GestureLog.h"
#include "Mac/Daemon/gestures/GestureSettings.h"
#include "CrossPlatform/plugin_manager/src/IVaridivo.h"

using gesturelog::LogLevel;
using namespace std::chrono_literals;

namespace {

constexpr const char* kOverlay = "overlay";
constexpr unsigned kOverlayPriority = 2;

std::string hexKey(std::int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%02llx", static_cast<unsigned long long>(value));
  return text;
}

std::string speedText(const char* format, int speed) {
  char text[24];
  std::snprintf(text, sizeof text, format, speed);
  return text;
}

}  // namespace

QBGestureHandlerDPIAdjustment::QBGestureHandlerDPIAdjustment(GestureDevice* device)
    : QBGestureHandlerDiscreteBase(device), varidivo_(device ? device->varidivo() : nullptr) {
  setAllowedDirectionsHorizontalVertical(true, false);
  if (!device) return;
  appBundlePath_ = device->currentActiveApplicationPath();
  if (const auto defaults = device->getDeviceSettingsForAppPathForSettingsGroup("", "")) {
    device->setCustomOverlayEditedOnce(defaults->getBool("customOverlayEditedOnce"));
  }
  watchForegroundApplication();
}

QBGestureHandlerDPIAdjustment::~QBGestureHandlerDPIAdjustment() {
  dismissLongPressTimer();
  if (flushDS_) flushDS_->cancel();
  if (overlayClaimed_ && dravikDevice()) dravikDevice()->stopUsingFeatureNamed(kOverlay);
}

plist::Value QBGestureHandlerDPIAdjustment::gestureProperties() const {
  return plist::Value::dict({{"delayApplicationDetectionForVantor", true}});
}

void QBGestureHandlerDPIAdjustment::watchForegroundApplication() {
  if (!dravikDevice()) return;
  foregroundObservation_ = dravikDevice()->observeForegroundApplication(
      [this](const std::string& path) { frontmostApplicationDidChange(path); });
}

bool QBGestureHandlerDPIAdjustment::trackball() const { return dravikDevice() && dravikDevice()->deviceType() == 5; }

int QBGestureHandlerDPIAdjustment::movementStep() const {
  // A stored speed outside 0-100 could make the step 0 or negative: it stays at least 1.
  return std::max(1, (36 * trackingSpeedActive_ + 400) / 100);
}

void QBGestureHandlerDPIAdjustment::setupDevicePidDictContext(GestureDevice* device,
                                                              const plist::Dictionary& settings, int context) {
  QBGestureHandlerDiscreteBase::setupDevicePidDictContext(device, settings, context);
  natural_ = scrollNaturalSetting(settings, kClassName);
}

void QBGestureHandlerDPIAdjustment::readInitialValues() {
  GestureDevice* device = dravikDevice();
  const auto settings = device ? device->currentDeviceSettings() : std::nullopt;
  int value;
  if (settings && settings->getInteger("DPISwitchToggle") != 0) {
    dpiMode_ = "adjustCustomDPI";
    value = assignmentData.isDict() ? static_cast<int>(assignmentData.asDict()->getInteger("custom")) : 0;
  } else {
    dpiMode_ = "adjustMasterDPI";
    // Nothing stored: the speed in force is the normal one, as the window shows it.
    value = static_cast<int>(pointer_speed_default::trackingSpeedInForce(settings.value_or(plist::Dictionary{})));
  }
  trackingSpeed_ = trackingSpeedActive_ = value;
  gesturelog::line(LogLevel::Info, kClassName, "===> DPI Gesture. Toggle state: %d Tracking speed: %d",
                   settings ? static_cast<int>(settings->getInteger("DPISwitchToggle")) : 0, value);
}

void QBGestureHandlerDPIAdjustment::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index,
                                                                                    unsigned gesture, int eventType,
                                                                                    int period, int dx, int dy,
                                                                                    int dist, int angle) {
  ctrlId_ = static_cast<std::int32_t>(gesture);
  GestureDevice* device = dravikDevice();
  if (eventType == gesturetype::kStart) {
    // A long-lived handler serves many gestures: each starts clean and watches the
    // foreground application again.
    gestureAborted_ = false;
    if (!foregroundObservation_) watchForegroundApplication();
    if (device) appBundlePath_ = device->currentActiveApplicationPath();
  }
  QBGestureHandlerDiscreteBase::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(index, gesture, eventType, period,
                                                                                dx, dy, dist, angle);
  const int horizontal = natural_ ? -dx : dx;
  if (gestureAborted_) {
    gesturelog::line(LogLevel::Info, kClassName, "-- gesture has been aborted.");
    // The end of an aborted gesture still gives the overlay back to other devices.
    if (eventType == gesturetype::kEnd && overlayClaimed_ && device) {
      device->stopUsingFeatureNamed(kOverlay);
      overlayClaimed_ = false;
    }
    return;
  }
  if (device && device->anotherDeviceUsingFeatureNamedWithPriority(kOverlay, kOverlayPriority)) {
    gesturelog::line(LogLevel::Info, kClassName,
                     "[QBGestureHandlerDPIAdjustment] - Another device already using the overlay. Ignoring vantor events.");
    return;
  }
  switch (eventType) {
    case gesturetype::kStart:
      if (device) {
        device->startUsingFeatureNamedWithPriority(kOverlay, kOverlayPriority);
        overlayClaimed_ = true;
      }
      readInitialValues();
      longPressReached_ = false;
      accumulatedDx_ = 0;
      startLongPressTimer();
      return;
    case gesturetype::kMovement: {
      if (!longPressReached_) return;
      accumulatedDx_ += horizontal;
      const int stepSize = movementStep();
      const int n = accumulatedDx_ / stepSize;
      if (n != 0) {
        onMovementWithDx(n);
        accumulatedDx_ -= n * stepSize;
      }
      return;
    }
    case gesturetype::kEnd:
      accelerateOverlayFlush();
      dismissLongPressTimer();
      dismissOverlay();
      if (device && overlayClaimed_) device->stopUsingFeatureNamed(kOverlay);
      overlayClaimed_ = false;
      return;
    default:
      return;
  }
}

void QBGestureHandlerDPIAdjustment::startLongPressTimer() {
  dismissLongPressTimer();
  if (!dravikDevice()) return;
  dismissWD_ = dravikDevice()->loop().addTimer(1s, [this] { onLongPress(); });
}

void QBGestureHandlerDPIAdjustment::dismissLongPressTimer() {
  if (dismissWD_) dismissWD_->cancel();
  dismissWD_.reset();
}

void QBGestureHandlerDPIAdjustment::onLongPress() {
  dismissWD_.reset();
  showOverlayForDPIAdjustment();
  gesturelog::line(LogLevel::Info, kClassName, "===> LONG PRESS timer fired!");
  longPressReached_ = true;
  if (varidivo_ && dravikDevice()) {
    varidivo_->toolUpdate(kGlobalPluginGUID, kGlobalPluginGUID, dpiMode_, dpiMode_, speedText("G:%d", trackingSpeed_),
                          dravikDevice()->foregroundApplicationPath(), dravikDevice()->modelId(),
                          trackball());
  }
}

void QBGestureHandlerDPIAdjustment::onMovementWithDx(int n) {
  if (gestureAborted_) {
    gesturelog::line(LogLevel::Info, kClassName, "-- gesture has been aborted.");
    return;
  }
  if (!longPressReached_) return;
  trackingSpeed_ = std::clamp(trackingSpeed_ + n, 0, 100);
  updateOverlayThrottled();
}

void QBGestureHandlerDPIAdjustment::updateOverlayThrottled() {
  if (throttling_) {
    dirty_ = true;
    return;
  }
  if (flushDS_) flushDS_->cancel();
  flushDS_.reset();
  if (dravikDevice()) {
    flushDS_ = dravikDevice()->loop().addTimer(20ms, [this] {
      flushDS_.reset();
      if (!throttling_) return;
      throttling_ = false;
      if (dirty_) updateOverlayThrottled();
    });
    throttling_ = true;
    dirty_ = false;
  }
  updateOverlay();
}

void QBGestureHandlerDPIAdjustment::updateOverlay() {
  if (!varidivo_) return;
  varidivo_->toolUpdate(kGlobalPluginGUID, kGlobalPluginGUID, dpiMode_, dpiMode_, speedText("G:%d", trackingSpeed_),
                        trackball());
}

void QBGestureHandlerDPIAdjustment::accelerateOverlayFlush() {
  if (!flushDS_) return;
  flushDS_->cancel();
  flushDS_.reset();
  if (throttling_ && dirty_) {
    updateOverlay();
    dirty_ = false;
  }
}

void QBGestureHandlerDPIAdjustment::dismissOverlay() {
  throttling_ = false;
  if (!varidivo_) return;
  varidivo_->vantorTap(kGlobalPluginGUID, kGlobalPluginGUID);
  varidivo_->vantorTouch(kGlobalPluginGUID, kGlobalPluginGUID, false, dpiMode_);
}

void QBGestureHandlerDPIAdjustment::showOverlayForDPIAdjustment() {
  readInitialValues();
  gesturelog::line(LogLevel::Info, kClassName, "Front most app profile : %s", appBundlePath_.c_str());
  if (!varidivo_ || !dravikDevice()) return;
  const bool editedOnce = dravikDevice()->customOverlayEditedOnce().value_or(false);
  for (int i = 0; i < 2; ++i) {
    varidivo_->vantorTouch(kGlobalPluginGUID, kGlobalPluginGUID, true, dpiMode_, appBundlePath_,
                           dravikDevice()->modelId(), editedOnce);
  }
  varidivo_->toolUpdate(kGlobalPluginGUID, kGlobalPluginGUID, dpiMode_, dpiMode_, speedText("%d", trackingSpeed_),
                        appBundlePath_, dravikDevice()->modelId(), trackball());
}

void QBGestureHandlerDPIAdjustment::onGestureEnded() {
  gesturelog::line(LogLevel::Info, kClassName, "profile path: %s", appBundlePath_.c_str());
  QBGestureHandlerDiscreteBase::onGestureEnded();
  foregroundObservation_.reset();
  if (gestureAborted_) {
    gesturelog::line(LogLevel::Info, kClassName, "-- gesture already aborted.");
    return;
  }
  GestureDevice* device = dravikDevice();
  if (device && device->anotherDeviceUsingFeatureNamedWithPriority(kOverlay, kOverlayPriority)) return;
  const bool longPress = buttonPressDurationInMs() > 1000;
  if (!longPress) {
    toggleAndShowOverlay();
    return;
  }
  if (thresholdReachedAtLeastOnce()) saveCurrentDPI(true);
  if (!device) return;
  if (!device->customOverlayEditedOnce().value_or(false)) {
    device->setCustomOverlayEditedOnce(true);
    device->updateDeviceSettingsForAppPathForSettingsGroup(plist::Dictionary{{"customOverlayEditedOnce", true}}, "",
                                                           "");
  }
  device->postLocalNotification("CustomOverlayEditedOnce");
}

void QBGestureHandlerDPIAdjustment::toggleAndShowOverlay() {
  GestureDevice* device = dravikDevice();
  if (device && device->anotherDeviceUsingFeatureNamedWithPriority(kOverlay, kOverlayPriority)) {
    gesturelog::line(LogLevel::Info, kClassName,
                     "[QBGestureHandlerDPIAdjustment] - Another device already using the overlay. Ignoring gesture events.");
    return;
  }
  toggleDPIStateAndUpdateSettings();
  showOverlayForDPIAdjustment();
  if (device) device->completeConfiguration(7);
}

void QBGestureHandlerDPIAdjustment::toggleDPIStateAndUpdateSettings() {
  GestureDevice* device = dravikDevice();
  if (!device) return;
  const auto settings = device->currentDeviceSettings().value_or(plist::Dictionary{});
  const bool toggle = settings.getInteger("DPISwitchToggle") != 0 || settings.getBool("DPISwitchToggle");
  const int trackingSpeed = static_cast<int>(pointer_speed_default::trackingSpeedInForce(settings));
  const plist::Dictionary* data = assignmentData.asDict();
  const std::string direction = data && data->contains("direction") ? data->getString("direction") : "none";
  int speedInForce;
  int mode;
  plist::Dictionary update;
  if (toggle) {
    update = {{"DPISwitchToggle", 0}, {"DPILastSwitchControlID", ctrlId_}, {"DPISwitchPrecisionMode", false}};
    speedInForce = trackingSpeed;
    mode = 0;
  } else {
    const int custom = data ? static_cast<int>(data->getInteger("custom")) : 0;
    update = {{"DPISwitchAlternateValue", custom}, {"DPISwitchToggle", 1}, {"DPISwitchPrecisionMode", false},
              {"DPILastSwitchControlID", ctrlId_}, {"DPILastSwitchDirection", direction}};
    speedInForce = custom;
    mode = 1;
  }
  device->updateCurrentDeviceSettings(update);
  if (device->hasPointerResolution()) {
    device->dpiModeChanged(mode, static_cast<std::uint16_t>(speedInForce));
  } else {
    gesturelog::line(LogLevel::Info, kClassName,
                     "[QBDPIAdjustWithFeedbackAction toggleDPIStateAndUpdateSettings] - unable to obtain "
                     "QB2201FeatureImplementation object");
  }
  device->postDeviceNotification(
      6, plist::Dictionary{{"controlID", ctrlId_},
                           {"direction", direction},
                           {"trackingSpeed", speedInForce},
                           {"currentActiveApplicationPath", device->currentActiveApplicationPath()},
                           {"currentSettingsGroup", settings.getString("currentSettingsGroup")},
                           {"DPISwitchToggle", toggle ? 0 : 1}});
}

void QBGestureHandlerDPIAdjustment::saveCurrentDPI(bool applyNow) {
  GestureDevice* device = dravikDevice();
  if (!device) return;
  plist::Dictionary settings =
      device->getDeviceSettingsForAppPathForSettingsGroup(appBundlePath_, "@actual").value_or(plist::Dictionary{});
  gesturelog::line(LogLevel::Info, kClassName, "[QBGestureHandlerDPIAdjustment] - SAVING current DPI settings to profile: %s",
                   appBundlePath_.c_str());
  int toggle;
  if (dpiMode_ == "adjustMasterDPI") {
    settings.set("DPISwitchToggle", 0);
    settings.set("DPILastSwitchControlID", ctrlId_);
    settings.set("DPISwitchPrecisionMode", false);
    settings.set("trackingSpeed", trackingSpeed_);
    toggle = 0;
  } else {
    settings.set("DPISwitchAlternateValue", trackingSpeed_);
    settings.set("DPISwitchToggle", 1);
    settings.set("DPISwitchPrecisionMode", false);
    settings.set("DPILastSwitchControlID", ctrlId_);
    settings.set("DPILastSwitchDirection", "none");
    if (plist::Value* prefs = settings.get("controlIDPreferences"); prefs && prefs->asDict()) {
      if (plist::Value* entry = prefs->asDict()->get(hexKey(ctrlId_)); entry && entry->asDict()) {
        const std::int64_t task = entry->asDict()->getInteger("currentAssignment");
        if (plist::Value* all = entry->asDict()->get("assignmentData"); all && all->asDict()) {
          if (plist::Value* data = all->asDict()->get(hexKey(task)); data && data->asDict()) {
            data->asDict()->set("custom", trackingSpeed_);
          }
        }
      }
    }
    toggle = 1;
  }
  device->updateDeviceSettingsForAppPathForSettingsGroup(settings, appBundlePath_, "@actual");
  trackingSpeedActive_ = trackingSpeed_;
  if (applyNow) device->completeConfiguration(3);
  device->postDeviceNotification(
      6, plist::Dictionary{{"controlID", ctrlId_},
                           {"direction", "none"},
                           {"trackingSpeed", trackingSpeed_},
                           {"currentActiveApplicationPath", appBundlePath_},
                           {"currentSettingsGroup", settings.getString("currentSettingsGroup")},
                           {"DPISwitchToggle", toggle}});
}

void QBGestureHandlerDPIAdjustment::frontmostApplicationDidChange(const std::string& applicationPath) {
  gesturelog::line(LogLevel::Info, kClassName, "-- frontmost application: %s", applicationPath.c_str());
  if (gestureAborted_) {
    gesturelog::line(LogLevel::Info, kClassName, "-- gesture already aborted.");
    return;
  }
  GestureDevice* device = dravikDevice();
  const std::string profile = device && device->hasProfileWithPath(applicationPath) ? applicationPath : "";
  if (profile == appBundlePath_) {
    gesturelog::line(LogLevel::Trace, kClassName, "-- no application change detected");
    return;
  }
  if (longPressReached_) {
    accelerateOverlayFlush();
    dismissOverlay();
    saveCurrentDPI(false);
  } else {
    dismissLongPressTimer();
  }
  gestureAborted_ = true;
  gesturelog::line(LogLevel::Info, kClassName, "-- saving new application path: %s", profile.c_str());
  appBundlePath_ = profile;
}

void QBGestureHandlerDPIAdjustment::stopPendingGesture() {
  onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 0, gesturetype::kEnd, 0, 0, 0, 0, 0);
}
