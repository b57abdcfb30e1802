#include "Mac/Daemon/touch/QBGestureDeviceMouse.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/ConfigurationRun.h"
#include "Mac/Daemon/touch/GestureSettingTables.h"
#include "Mac/Daemon/touch/QBGestureSync.h"
#include "Mac/Daemon/touch/QBGestureSync2.h"

namespace touch {
namespace {

constexpr const char* kTag = "QBGestureDeviceMouse";
constexpr double mouse_x[] = {0, 2, 8, 100, -1};
constexpr double mouse_y[] = {1, 6, 10, 4, -1};

// Where each system action goes, by the value of its switch: the one-finger double tap, the
// two-finger double tap or the lower click.
enum Target { kOneFingerDoubleTap, kTwoFingerDoubleTap, kLowerClick };
struct SystemAction {
  const char* key;
  int action;
  const char* valueKey;
  const char* errorName;
  int64_t values[3];  // the value that sends the action to each target
};
constexpr SystemAction kSystemActions[] = {
    {"smartZoom", kActionSmartZoom, "smartZoomValue", "kDaemonKeySmartZoomValue", {0, 1, 3}},
    {"lookUp", kActionLookUp, "lookupValue", "kDaemonKeyLookUpValue", {2, 3, 4}},
    {"missionControl", kActionMissionControl, "missionControlValue", "kDaemonKeyMissionControlValue", {2, 3, 5}},
    {"launchpad", kActionLaunchpad, "launchpadValue", "kDaemonKeyLaunchpadValue", {1, 2, 3}},
    {"appExpose", kActionAppExpose, "appExposeValue", "kDaemonKeyAppExposeValue", {2, 3, 4}},
    {"showDesktop", kActionShowDesktop, "showDesktopValue", "kDaemonKeyShowDesktopValue", {0, 1, 2}},
};

plist::Value flag(bool value) { return plist::Value(value); }

}  // namespace

const double* QBGestureDeviceMouse::getXAccelerationCurve() const { return mouse_x; }
const double* QBGestureDeviceMouse::getYAccelerationCurve() const { return mouse_y; }

void QBGestureDeviceMouse::setupDeviceGblSettings(const plist::Dictionary& D, const plist::Dictionary& G) {
  if (!engine()) return;
  const ConfigurationRun run(kTag, "[QBGestureDeviceMouse::setupDevice] configuration error for ",
                             ", ignore all reports ...");
  plist::Dictionary gestures, device;

  env_.dockSync.setEnable(true);
  env_.pageSwipe.setEnable(true);
  engineConfigured_ = false;
  disabledButtons = disabledButtonsToPrimary = 0;
  if (ConfigurationRun::optionalBool(D, "secondaryClick") == false) {
    corv::trace(kTag, 3, "[QBGestureDeviceMouse::setupDevice] disabling mouse button 2");
    disabledButtons |= 2;
    disabledButtonsToPrimary |= 2;
  }
  lowerMouseClickAction = kActionNone;
  if (ConfigurationRun::optionalBool(D, "middleClick") == false) {
    corv::trace(kTag, 3, "[QBGestureDeviceMouse::setupDevice] disabling mouse button 3");
    disabledButtons |= 4;
    disabledButtonsToPrimary |= 4;
  }
  const bool driverPresent = haveDriver("setupDevice");
  if (driverPresent) driver()->disableMouseWheel(true);

  const auto tracking = run.requiredInteger(D, "trackingSpeed", "kDaemonKeyTrackingSpeed");
  if (!tracking) return;
  corv::trace(kTag, 3, "Tracking speed is %d/100", static_cast<int>(*tracking));
  if (driverPresent) {
    driver()->setPointerAccelerationPercent(static_cast<int>(*tracking));
    driver()->setPointerSpeedMultiplierPercent(static_cast<int>(*tracking));
  }
  device.set("trackingSpeed", plist::Value(*tracking));

  const auto doubleClick = run.requiredInteger(G, "mouseDoubleClickSpeed", "kDaemonKeyDoubleClickSpeed");
  if (!doubleClick) return;
  device.set("mouseDoubleClickSpeed", plist::Value(convertDoubleClickSpeed(*doubleClick)));

  const auto scrolling = run.requiredInteger(D, "scrollingSpeed", "kDaemonKeyScrollingSpeed");
  if (!scrolling) return;
  const ScrollSpeedRow& row = scrollingSpeedForSetting(kTag, *scrolling, true);
  m_scrollSpeed = row.mouseSpeed;
  device.set("scrollingSpeed", plist::Value(m_scrollSpeed));
  setPropertyDoubleValue("ONE_FINGER_PANSCROLL_THRESHOLD_FILTER", row.mouseThresholdFilter);
  setPropertyDoubleValue("TWO_FINGER_VERT_SWIPE_THRESHOLD_FILTER", row.mouseThresholdFilter);

  oneFingerDoubleTapAction = twoFingerDoubleTapAction = threeFingerDoubleTapAction = lowerMouseClickAction = kActionNone;
  bool oneFingerDoubleTap = false, twoFingerDoubleTap = false;
  for (const SystemAction& entry : kSystemActions) {
    bool* local = entry.action == kActionMissionControl ? &bLocalGestureMissionControl
                  : entry.action == kActionLaunchpad    ? &bLocalGestureLaunchpad
                  : entry.action == kActionAppExpose    ? &bLocalGestureAppExpose
                  : entry.action == kActionShowDesktop  ? &bLocalGestureShowDesktop
                                                        : nullptr;
    if (local) *local = false;
    if (ConfigurationRun::optionalBool(D, entry.key) != true) continue;
    const auto value = run.requiredInteger(D, entry.valueKey, entry.errorName);
    if (!value) return;
    if (*value == entry.values[kOneFingerDoubleTap]) {
      oneFingerDoubleTapAction = entry.action;
      oneFingerDoubleTap = true;
      if (local) *local = true;
    } else if (*value == entry.values[kTwoFingerDoubleTap]) {
      twoFingerDoubleTapAction = entry.action;
      twoFingerDoubleTap = true;
      if (local) *local = true;
    } else if (*value == entry.values[kLowerClick]) {
      lowerMouseClickAction = entry.action;
    }
  }
  if (lowerMouseClickAction != kActionNone) disabledButtonsToPrimary &= static_cast<uint8_t>(~4u);
  if (driverPresent) driver()->disableMouseButtonsButtonsToPrimary(disabledButtons, disabledButtonsToPrimary);
  setPropertyBoolValue("ONE_FINGER_DOUBLETAP_GESTURE_ENABLE", oneFingerDoubleTap);
  setPropertyBoolValue("TWO_FINGER_DOUBLETAP_GESTURE_ENABLE", twoFingerDoubleTap);
  setPropertyBoolValue("THREE_FINGER_DOUBLETAP_GESTURE_ENABLE", false);
  gestures.set("g1FingerDoubleTap", flag(oneFingerDoubleTap));
  gestures.set("g2FingerDoubleTap", flag(twoFingerDoubleTap));
  gestures.set("g3FingerDoubleTap", flag(false));

  const auto naturalSetting = run.requiredBool(D, "scrollDirectionNatural", "kDaemonKeyScrollDirectionNatural");
  if (!naturalSetting) return;
  natural = *naturalSetting;
  device.set("daemonNatural", flag(natural));
  if (injector_) injector_->setNaturalScrolling(natural);

  const auto scrollingOn = run.requiredBool(G, "mouseScrolling", "kDaemonGlobalKeyMouseScrolling");
  if (!scrollingOn) return;
  const auto inertia = run.requiredBool(G, "mouseScrollingInertia", "kDaemonGlobalKeyMouseScrollingInertia");
  if (!inertia) return;
  bScrollingInertia = *inertia;
  bScrollingEnabled = *scrollingOn;
  corv::trace(kTag, 3, "Scrolling (mouse) enabled: %d", bScrollingEnabled ? 1 : 0);
  setPropertyBoolValue("ONE_FINGER_PANSCROLL_GESTURE_ENABLE", *scrollingOn);
  setPropertyBoolValue("FLICK_GESTURE_ENABLE", *inertia);
  gestures.set("g1FingerPanScroll", flag(*scrollingOn));
  gestures.set("g2FingerVerticalSwipe", flag(*scrollingOn));
  gestures.set("gFlick", flag(*inertia));

  const auto pages = run.requiredBool(D, "swipeBetweenPages", "kDaemonKeySwipeBetweenPages");
  if (!pages) return;
  bAppCurtainSwipe = bNavSwipe = false;
  if (*pages) {
    const auto value = run.requiredInteger(D, "swipeBetweenPagesValue", "kDaemonKeySwipeBetweenPagesValue");
    if (!value) return;
    bAppCurtainSwipe = *value != 1;
    bNavSwipe = *value == 3 || *value == 1;
  }
  device.set("daemonAppSwipe", flag(bAppCurtainSwipe));
  device.set("daemonNavSwipe", flag(bNavSwipe));
  bLocalAppCurtainSwipe = bAppCurtainSwipe;

  const auto apps = run.requiredBool(D, "swipeBetweenApps", "kDaemonKeySwipeBetweenPages");
  if (!apps) return;
  bDockSwipeHorizontal = *apps;
  device.set("daemonDockSwipeHorizontal", flag(bDockSwipeHorizontal));
  const bool horizontalSwipe = bDockSwipeHorizontal || bNavSwipe;
  setPropertyBoolValue("2_FINGER_HORZ_SWIPE_GESTURE_ENABLE", horizontalSwipe);
  gestures.set("g2FingerHorizontalSwipe", flag(horizontalSwipe));
  setPropertyBoolValue("ONE_FINGER_PANSCROLL_EXTRA_FINGERS_MODE", !horizontalSwipe);
  setPropertyBoolValue("2_FINGER_SWIPE_GESTURE_ENABLE", *scrollingOn && horizontalSwipe);

  if (logger_) logger_->logOptionsUiDaemon(gestures, D, device);
  if (hasMonitoringConnection()) SendPropertiesToSocket();
  engineConfigured_ = true;
  corv::trace(kTag, 3, "[QBGestureDeviceMouse::setupDevice] configuration is completed.");
}

void QBGestureDeviceMouse::handleMouseButtonEventIsPressed(uint8_t button, bool pressed) {
  if (button != 3 || !pressed) return;
  if (!performDockActionOrLookUp(lowerMouseClickAction) && lowerMouseClickAction == kActionSmartZoom)
    dockExecuteSmartZoom();
}

}  // namespace touch
