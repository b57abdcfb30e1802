#include "Mac/Daemon/touch/QBGestureDeviceTrackpad.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/ConfigurationRun.h"
#include "Mac/Daemon/touch/GestureSettingTables.h"
#include "Mac/Daemon/touch/QBGestureSync.h"
#include "Mac/Daemon/touch/QBGestureSync2.h"

namespace touch {
namespace {

constexpr const char* kTag = "QBGestureDeviceTrackpad";
// Finger speeds (inches per second) and gains, each ended by -1.
constexpr double trackpad_x[] = {0, 0.3, 20, 100, -1};
constexpr double trackpad_y[] = {4, 8, 30, 4, -1};

plist::Value flag(bool value) { return plist::Value(value); }

}  // namespace

const double* QBGestureDeviceTrackpad::getXAccelerationCurve() const { return trackpad_x; }
const double* QBGestureDeviceTrackpad::getYAccelerationCurve() const { return trackpad_y; }

void QBGestureDeviceTrackpad::setupDeviceGblSettings(const plist::Dictionary& D, const plist::Dictionary& G) {
  if (!engine()) return;
  const ConfigurationRun run(kTag, "[QBGestureDeviceTrackpad::SetupDevice] configuration error for ",
                             ", ignore all reports ...");
  plist::Dictionary gestures, device;

  engineConfigured_ = false;
  env_.dockSync.setEnable(true);
  env_.pageSwipe.setEnable(true);

  const auto tracking = run.requiredInteger(D, "trackingSpeed", "kDaemonKeyTrackingSpeed");
  if (!tracking) return;
  corv::trace(kTag, 3, "Tracking speed is %d/100", static_cast<int>(*tracking));
  if (haveDriver("setupDevice")) {
    driver()->setPointerAccelerationPercent(static_cast<int>(*tracking));
    driver()->setPointerSpeedMultiplierPercent(static_cast<int>(*tracking));
  }
  device.set("driverTrackingSpeed", plist::Value(*tracking));

  const auto doubleClick = run.requiredInteger(G, "touchpadDoubleClickSpeed", "kDaemonGlobalKeyTouchpadDoubleClickSpeed");
  if (!doubleClick) return;
  doubleClickSpeed = convertDoubleClickSpeed(*doubleClick);
  device.set("driverDoubleClickSpeed", plist::Value(doubleClickSpeed));

  const auto scrolling = run.requiredInteger(D, "scrollingSpeed", "kDaemonKeyScrollingSpeed");
  if (!scrolling) return;
  m_scrollSpeed = scrollingSpeedForSetting(kTag, *scrolling, false).trackpadSpeed;
  device.set("daemonScrollingSpeed", plist::Value(m_scrollSpeed));

  const auto tapToClick = run.requiredBool(D, "tapToClick", "kDaemonKeyTapToClick");
  if (!tapToClick) return;
  const auto secondary = run.requiredBool(D, "secondaryClick", "kDaemonKeySecondaryClick");
  if (!secondary) return;
  int rightClick = kTouchModeRightClickNone;
  bool twoFingerTap = false;
  if (*secondary) {
    const auto value = run.requiredInteger(D, "secondaryClickValue", "kDaemonKeySecondaryClickValuer");
    if (!value) return;
    rightClick = *value == 2 ? kTouchModeRightClickBottomLeft
                 : *value == 1 ? kTouchModeRightClickBottomRight
                               : kTouchModeRightClickTwoFinger;
    twoFingerTap = *value == 0;
  }
  setTouchMode(rightClick);
  device.set("driverRightClick", plist::Value(std::string(touchModeName(rightClick))));

  oneFingerDoubleTapAction = kActionPrimaryDoubleClick;
  twoFingerDoubleTapAction = kActionSmartZoom;
  threeFingerDoubleTapAction = kActionLookUp;

  const auto smartZoom = run.requiredBool(D, "smartZoom", "kDaemonKeySmartZoom");
  if (!smartZoom) return;
  const auto lookUp = run.requiredBool(D, "lookUp", "kDaemonKeyLookUp");
  if (!lookUp) return;
  setPropertyBoolValue("ONEFINGERTAP_GESTURE_ENABLE", *tapToClick);
  setPropertyBoolValue("FOURTHFINGERTAP_GESTURE_ENABLE", *tapToClick);
  setPropertyBoolValue("THIRDFINGERTAP_GESTURE_ENABLE", *tapToClick);
  setPropertyBoolValue("TWO_FINGER_SINGLETAP_GESTURE_ENABLE", twoFingerTap);
  setPropertyBoolValue("TWO_FINGER_DOUBLETAP_GESTURE_ENABLE", *smartZoom);

  bool threeSingle = false, threeDouble = false;
  if (*lookUp) {
    const auto value = run.requiredInteger(D, "lookupValue", "kDaemonKeyLookupValue");
    if (!value) return;
    threeSingle = *value == 0;
    threeDouble = !threeSingle;
  }
  setPropertyBoolValue("THREE_FINGER_SINGLETAP_GESTURE_ENABLE", threeSingle);
  setPropertyBoolValue("THREE_FINGER_DOUBLETAP_GESTURE_ENABLE", threeDouble);
  gestures.set("gTapClick", flag(*tapToClick));
  gestures.set("g3Fingers4thFingerTap", flag(*tapToClick));
  gestures.set("g2Fingers3rdFingerTap", flag(*tapToClick));
  gestures.set("g2FingerSingleTap", flag(twoFingerTap));
  gestures.set("g2FingerDoubleTap", flag(*smartZoom));
  gestures.set("g3FingerDoubleTap", flag(*lookUp));

  const auto threeFingerDrag = run.requiredBool(D, "threeFingerDrag", "kDaemonKeyThreeFingerDrag");
  if (!threeFingerDrag) return;
  const auto oneFingerDrag = run.requiredBool(G, "touchpadOneFingerDrag", "kDaemonGlobalKeyTouchpadOneFingerDrag");
  if (!oneFingerDrag) return;
  const auto dragLock = run.requiredBool(G, "touchpadOneFingerDragLock", "kDaemonGlobalKeyTouchpadOneFingerDragLock");
  if (!dragLock) return;
  setPropertyBoolValue("THREE_FINGER_DRAG_ENABLE", *threeFingerDrag);
  setPropertyBoolValue("ONE_FINGER_TAPDRAG_GESTURE_ENABLE", *oneFingerDrag);
  setPropertyIntValue("ONEFINGERTAP_TIME_BEFORE_REPORTING", bTapDragDelayed && *oneFingerDrag ? 220 : 0);
  setPropertyBoolValue("ONE_FINGER_DOUBLETAP_GESTURE_ENABLE", bTapDragDelayed && *oneFingerDrag);
  setPropertyBoolValue("ONE_FINGER_TAPDRAG_DRAGLOCK", *dragLock);
  setPropertyBoolValue("THREE_FINGER_DRAG_LOCK_ENABLED", false);
  gestures.set("g3FingerDrag", flag(*threeFingerDrag));
  gestures.set("gTapDrag", flag(*oneFingerDrag));
  device.set("engineDragLock", flag(*dragLock));

  const auto zoom = run.requiredBool(D, "zoomInOrOut", "kDaemonKeyZoomInOrOut");
  if (!zoom) return;
  const auto rotate = run.requiredBool(D, "rotate", "kDaemonKeyRotate");
  if (!rotate) return;
  setPropertyBoolValue("ZOOM_GESTURE_ENABLE", *zoom);
  setPropertyBoolValue("ROTATE_GESTURE_ENABLE", *rotate);
  gestures.set("g2FingerSpreadPinch", flag(*zoom));
  gestures.set("gRotate", flag(*rotate));

  const auto naturalSetting = run.requiredBool(D, "scrollDirectionNatural", "kDaemonKeyScrollDirectionNatural");
  if (!naturalSetting) return;
  natural = *naturalSetting;
  device.set("daemonNatural", flag(natural));
  if (injector_) injector_->setNaturalScrolling(natural);

  const auto scrollingOn = run.requiredBool(G, "touchpadScrolling", "kDaemonGlobalKeyTouchpadScrolling");
  if (!scrollingOn) return;
  const auto inertia = run.requiredBool(G, "touchpadScrollingInertia", "kDaemonGlobalKeyTouchpadScrollingHasInertia");
  if (!inertia) return;
  bScrollingInertia = *inertia;
  setPropertyBoolValue("SCROLL_GESTURE_ENABLE", *scrollingOn);
  setPropertyBoolValue("FLICK_GESTURE_ENABLE", *inertia);
  setPropertyBoolValue("SCROLL_STOP_ON_FLICK", false);
  bScrollingEnabled = *scrollingOn;
  corv::trace(kTag, 3, "Scrolling (trackpad) enabled: %d", bScrollingEnabled ? 1 : 0);
  gestures.set("gPanScroll", flag(*scrollingOn));
  gestures.set("gFlick", flag(*inertia));

  const auto pages = run.requiredBool(D, "swipeBetweenPages", "kDaemonKeySwipeBetweenPages");
  if (!pages) return;
  bAppCurtainSwipe = bNavSwipe = false;
  if (*pages) {
    const auto value = run.requiredInteger(D, "swipeBetweenPagesValue", "kDaemonKeySwipeBetweenPagesIndex");
    if (!value) return;
    bAppCurtainSwipe = *value != 2;
    bNavSwipe = *value == 4 || *value == 2;
  }
  device.set("daemonAppSwipe", flag(bAppCurtainSwipe));
  device.set("daemonNavSwipe", flag(bNavSwipe));
  bLocalAppCurtainSwipe = bAppCurtainSwipe;

  const auto apps = run.requiredBool(D, "swipeBetweenApps", "kDaemonKeySwipeBetweenScreens");
  if (!apps) return;
  const auto missionControl = run.requiredBool(D, "missionControl", "kDaemonKeyMissionControl");
  if (!missionControl) return;
  const auto appExpose = run.requiredBool(D, "appExpose", "kDaemonKeyAppExpose");
  if (!appExpose) return;
  const auto appsValue = run.requiredInteger(D, "swipeBetweenAppsValue", "kDaemonKeySwipeBetweenScreensIndex");
  if (!appsValue) return;
  const auto missionValue = run.requiredInteger(D, "missionControlValue", "kDaemonKeyMissionControlIndex");
  if (!missionValue) return;
  const auto exposeValue = run.requiredInteger(D, "appExposeValue", "kDaemonKeyAppExposeIndex");
  if (!exposeValue) return;
  bDockSwipeHorizontal = *apps;
  bDockSwipeUp = *missionControl;
  bDockSwipeDown = *appExpose;
  bDockSwipeHorizontalFingerCount = *appsValue >= 0 && *appsValue <= 3 ? static_cast<int>(*appsValue) + 1 : 3;
  bDockSwipeUpFingerCount = *missionValue == 1 ? 4 : 3;
  bDockSwipeDownFingerCount = *exposeValue == 1 ? 4 : 3;
  device.set("daemonDockSwipeHorizontal", flag(bDockSwipeHorizontal));
  device.set("daemonDockSwipeUp", flag(bDockSwipeUp));
  device.set("daemonDockSwipeDown", flag(bDockSwipeDown));
  device.set("daemonDockSwipeHorizontalFingerCount", plist::Value(int64_t{bDockSwipeHorizontalFingerCount}));
  device.set("daemonDockSwipeUpFingerCount", plist::Value(int64_t{bDockSwipeUpFingerCount}));
  device.set("daemonDockSwipeDownFingerCount", plist::Value(int64_t{bDockSwipeDownFingerCount}));
  bLocalGestureAppExpose = bDockSwipeDown;
  bLocalGestureMissionControl = bDockSwipeUp;
  const bool horizontal3 = bDockSwipeHorizontal && bDockSwipeHorizontalFingerCount == 3;
  const bool horizontal4 = bDockSwipeHorizontal && bDockSwipeHorizontalFingerCount == 4;
  const bool vertical3 = (bDockSwipeUp && bDockSwipeUpFingerCount == 3) || (bDockSwipeDown && bDockSwipeDownFingerCount == 3);
  const bool vertical4 = (bDockSwipeUp && bDockSwipeUpFingerCount == 4) || (bDockSwipeDown && bDockSwipeDownFingerCount == 4);
  setPropertyBoolValue("3_FINGER_HORZ_SWIPE_GESTURE_ENABLE", horizontal3 || bNavSwipe);
  setPropertyBoolValue("3_FINGER_SWIPE_GESTURE_ENABLE", vertical3);
  setPropertyBoolValue("4_FINGER_HORZ_SWIPE_GESTURE_ENABLE", horizontal4);
  setPropertyBoolValue("4_FINGER_SWIPE_GESTURE_ENABLE", vertical4);
  setPropertyBoolValue("4_FINGER_HORZ_SWIPE_EXTRA_FINGERS", true);
  setPropertyBoolValue("4_FINGER_SWIPE_EXTRA_FINGERS", true);
  gestures.set("g3FingerHorizontalSwipe", flag(horizontal3 || bNavSwipe));
  gestures.set("g3FingerVerticalSwipe", flag(vertical3));
  gestures.set("g4FingerHorizontalSwipe", flag(horizontal4));
  gestures.set("g4FingerVerticalSwipe", flag(vertical4));
  const bool threeFingerSwipe = horizontal3 || bNavSwipe || vertical3;
  setPropertyBoolValue("SCROLL_EXTRA_FINGERS_MODE", !threeFingerSwipe && !*threeFingerDrag);

  const auto launchpad = run.requiredBool(D, "launchpad", "kDaemonKeyLaunchpad");
  if (!launchpad) return;
  const auto showDesktop = run.requiredBool(D, "showDesktop", "kDaemonKeyShowDesktop");
  if (!showDesktop) return;
  bDockContract = *launchpad;
  bDockExpand = *showDesktop;
  const bool spreadPinch = bDockContract || bDockExpand;
  setPropertyBoolValue("FOUR_FINGER_SPREAD_PINCH_GESTURE_ENABLE", spreadPinch);
  gestures.set("g4FingerSpreadPinch", flag(spreadPinch));
  setPropertyBoolValue("3_FINGER_SWIPE_EXTRA_FINGERS", !spreadPinch);
  setPropertyBoolValue("3_FINGER_HORZ_SWIPE_EXTRA_FINGERS", !bNavSwipe);
  device.set("engine3_FINGER_HORZ_SWIPE_EXTRA_FINGERS", flag(!bNavSwipe));
  bLocalGestureLaunchpad = bDockContract;
  bLocalGestureShowDesktop = bDockExpand;

  auto notifications = ConfigurationRun::optionalBool(D, "showNotifications");
  if (!notifications) {
    run.error("kDaemonKeyShowNotification");
    corv::trace(kTag, 3,
                "[QBGestureDeviceTrackpad::SetupDevice] configuration error, but letting it work anyways with edge "
                "swipes forced ON");
    notifications = true;
  }
  bEdgeSwipeEnabled = *notifications;
  setPropertyBoolValue("TWO_FINGER_EDGE_SWIPE_GESTURE_ENABLED", bEdgeSwipeEnabled);
  if (!*scrollingOn) setPropertyBoolValue("SCROLL_GESTURE_ENABLE", bEdgeSwipeEnabled);
  gestures.set("g2FingerEdgeSwipe", flag(bEdgeSwipeEnabled));

  if (logger_) logger_->logOptionsUiDaemon(gestures, D, device);
  if (hasMonitoringConnection()) SendPropertiesToSocket();
  engineConfigured_ = true;
  corv::trace(kTag, 3, "[QBGestureDeviceTrackpad::SetupDevice] configuration is completed.");
  if (_spreadPinchGestureSync109) _spreadPinchGestureSync109->RestoreAfter(0);
}

}  // namespace touch
