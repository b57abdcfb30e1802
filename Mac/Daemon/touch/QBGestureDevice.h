#pragma once
// The agent's front end of the gesture engine for one touch surface of a legacy device (a
// touchpad or a touch mouse behind the filter driver). It owns the surface's product
// engine, feeds it every touch report the nub hands in, arms the empty-frame and
// wheel-inertia callbacks the engine and the scrolling ask for, keeps the driver's touch
// mode in step with the fingers, and turns each gesture record into input: clicks, pointer
// motion, scrolling with inertia, zoom, rotation, swipes and system actions. Until a
// subclass has configured the engine from the user's settings (setupDeviceGblSettings),
// every report is ignored; a device of this class itself is never configured.
//
// Reports and callbacks run on the run loop of the thread that delivers the driver's
// records; each holds the device's recursive lock for its whole work.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/GeFixedString.h"
#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "CrossPlatform/GestureLibrary/GestureResults.h"
#include "CrossPlatform/GestureLibrary/TouchDeviceInfo.h"
#include "CrossPlatform/GestureLibrary/TouchZone.h"
#include "Mac/Common/Network/AbstractSocket.h"
#include "Mac/Daemon/devices/legacy/LegacyGestureDevice.h"
#include "Mac/Daemon/devices/legacy/QBSpreadPinchGestureSync109.h"
#include "Mac/Daemon/touch/GestureDeviceEnvironment.h"
#include "Mac/Daemon/touch/QBTouchModeState.h"
#include "Mac/Daemon/touch/TouchDriverClient.h"

namespace touch {

// Driver touch modes.
enum TouchMode : int {
  kTouchModeSetNative = 0,
  kTouchModeEnableFingerProcessing = 1,
  kTouchModeEndNoPointerMotion = 10,
  kTouchModeStartNoPointMotion = 11,
  kTouchModeEndMultiFingerPointerMotion = 20,
  kTouchModeStartMultiFingerPointerMotion = 21,
  kTouchModeRightClickNone = 30,
  kTouchModeRightClickTwoFinger = 31,
  kTouchModeRightClickBottomRight = 32,
  kTouchModeRightClickBottomLeft = 33,
};
const char* touchModeName(int mode);

// Action codes of the double taps and the touch mouse's lower click.
enum GestureAction : int {
  kActionNone = 0,
  kActionMissionControl = 8,
  kActionAppExpose = 9,
  kActionLaunchpad = 10,
  kActionShowDesktop = 11,
  kActionLookUp = 12,
  kActionSmartZoom = 14,
  kActionPrimaryDoubleClick = 16,
};

class QBGestureDevice : public LegacyGestureDevice {
 public:
  // initWithFeature:
  QBGestureDevice(uint16_t touchFeature, GestureDeviceEnvironment environment);
  ~QBGestureDevice() override;
  QBGestureDevice(const QBGestureDevice&) = delete;
  QBGestureDevice& operator=(const QBGestureDevice&) = delete;

  // Configuration.
  void setNub(YMHIDNub* nub) override;
  // The driver client in place of a nub's (tests); null: no nub.
  void setDriverClient(std::unique_ptr<TouchDriverClient> driver);
  YMHIDNub* getNub() const { return _nub; }
  std::string getDeviceName() const { return devname; }
  GestureDeviceLogger* logger() const { return logger_.get(); }
  GestureDeviceTester* tester() const { return tester_.get(); }
  void setDeviceMaxXMaxYResXResYOrgQuadrant(int maxX, int maxY, int resX, int resY, int quadrant) override;
  void setupDeviceGblSettings(const plist::Dictionary& deviceSettings,
                              const plist::Dictionary& globalSettings) override;
  bool engineConfigured() const override { return engineConfigured_; }
  void setEngineConfigured(bool configured) { engineConfigured_ = configured; }
  // Nothing to begin: reports are handled once the settings have configured the engine.
  void start() override {}
  void stop() override;
  virtual const double* getXAccelerationCurve() const { return nullptr; }
  virtual const double* getYAccelerationCurve() const { return nullptr; }
  void setPropertyBoolValue(const char* name, bool value);
  void setPropertyIntValue(const char* name, int value);
  void setPropertyDoubleValue(const char* name, double value);
  void setPropertyBoolObject(const char* name, const plist::Value* value);
  std::string description() const;
  uint16_t featureId() const override { return feature_; }

  // Report intake.
  void processReport(std::span<const uint8_t> touchData, uint16_t mode, uint64_t time, uint16_t x, uint16_t y,
                     uint8_t buttons) override;
  void processReportWithLengthModeTimeXYButtons(const uint8_t* report, uint8_t length, uint16_t mode, uint64_t time,
                                                int16_t x, int16_t y, uint8_t buttons);

  // Driver control.
  void enableFingerProcessing() override;
  void enableNativeMode() override;
  void setTouchMode(int mode);
  void disableButtonClicksTemporarily();
  void enableButtonClicks();
  void processButtons(uint8_t buttons);
  virtual void handleMouseButtonEventIsPressed(uint8_t button, bool pressed);

  // Replay.
  bool setPlaybackModeSpeedSilent(bool on, int speed, bool silent);
  void setNextExpectedReportTimeForPlaybackOffset(uint64_t time, int64_t offset);
  bool isTimerActive() const;

  // Monitoring.
  void startMonitoring();
  void setMonitoringConnection(std::unique_ptr<corv::AbstractSocket> socket) { _socket = std::move(socket); }
  bool hasMonitoringConnection() const { return _socket != nullptr; }
  void sendStringToSocket(const std::string& text);
  void SendDeviceName();
  void SendGesturesListToSocket();
  void SendPointsToSocket();
  void SendGesturesToSocket();
  void SendPropertiesToSocket() { SendPropertiesToSocket(true); }
  void SendPropertiesToSocket(bool changedOnly);
  void EnumerateProperties();
  std::vector<gesture::TouchZone> getTouchZones() const;

  // Callbacks.
  void requestEmptyReportCallbackKtimeFrameTimeStamp(uint64_t delay, uint64_t ktime, uint64_t frameTimeStamp);
  void processEmptyFrameCallback(int identifier);
  void processEmptyFrame(uint64_t time);
  void requestWheelInertiaCallbackCurtimeWhy(uint64_t delay, uint64_t curtime, const char* why);
  void processWheelInertiaCallback(int identifier);
  void processWheelInertiaCurtime(uint64_t dueTime, uint64_t curtime);

  // Actions and scrolling.
  static double convertDoubleClickSpeed(int64_t setting);
  void handleGestureActiontimeFingertimeFingersFingercount(const gesture::GestureInfo& info, uint64_t actionTime,
                                                           uint64_t fingerTime,
                                                           std::span<const gesture::TouchPoint> fingers,
                                                           int fingerCount);
  void dockExecuteMissionControl();
  void dockExecuteAppExpose();
  void dockExecuteLaunchpad();
  void dockExecuteShowDesktop();
  void dockExecuteSmartZoom();
  double screenIPSFromFingerIPSSmoothed(double speed, double smoothed) const;
  static double multiplierBasedOnOrthagonalityAndSpeed(double x, double y);

  // Read access for the tools and tests.
  gesture::GestureEngine* engine() const { return engine_.get(); }
  const gesture::GestureResults& gestures() const { return gestures_; }
  const gesture::TouchDeviceInfo& info() const { return info_; }
  int devtype() const { return devtype_; }
  double period() const { return period_; }
  double unit() const { return unit_; }
  double width() const { return width_; }
  double height() const { return height_; }
  bool driverConvertsTouchToMotion() const { return hasDriverConvertingTouchDataToMouseMotion; }
  bool driverForwards6120Packets() const { return hasDriverForwarding6120Packets; }
  int touchMode() const { return _touchMode; }
  int emptyReportCallbackIdentifierValue() const { return emptyReportCallbackIdentifier; }
  int emptyReportCallbacksActiveCount() const { return emptyReportCallbacksActive; }
  int wheelInertiaCallbacksActiveCount() const { return wheelInertiaCallbacksActive; }
  GestureInjection* injector() const { return injector_.get(); }
  QBTouchModeState& touchModeState() { return touchModeState_; }

 protected:
  // Fields the subclasses set from the user's settings.
  bool engineConfigured_ = false;
  bool bScrollingEnabled = true;
  bool bScrollingInertia = true;
  bool natural = true;
  bool bNavSwipe = false, bAppCurtainSwipe = false;
  bool bDockSwipeHorizontal = false, bDockSwipeUp = false, bDockSwipeDown = false;
  int bDockSwipeHorizontalFingerCount = 3, bDockSwipeUpFingerCount = 3, bDockSwipeDownFingerCount = 3;
  bool bDockContract = false, bDockExpand = false, bEdgeSwipeEnabled = false;
  bool bTapDragDelayed = true;
  double m_scrollSpeed = 1.0;
  uint8_t disabledButtons = 0, disabledButtonsToPrimary = 0;
  double doubleClickSpeed = 0.3;
  int oneFingerDoubleTapAction = 0, twoFingerDoubleTapAction = 0, threeFingerDoubleTapAction = 0,
      lowerMouseClickAction = 0;
  bool bLocalGestureMissionControl = false, bLocalGestureAppExpose = false, bLocalGestureShowDesktop = false,
       bLocalGestureLaunchpad = false, bLocalAppCurtainSwipe = false;

  TouchDriverClient* driver() const { return driver_.get(); }
  // Performs the Dock actions and look up (codes 8 to 12); false for any other code.
  bool performDockActionOrLookUp(int action);
  // Traces "<context> _nub is nil!" at level 0 and answers false without a driver.
  bool haveDriver(const char* context) const;
  const char* devname = "doltra";
  std::unique_ptr<GestureDeviceLogger> logger_;
  std::unique_ptr<GestureDeviceTester> tester_;
  std::unique_ptr<GestureInjection> injector_;
  std::unique_ptr<QBSpreadPinchGestureSync109> _spreadPinchGestureSync109;
  GestureDeviceEnvironment env_;

 private:
  void applyTouchMode();
  void setProperty(const char* name, gesture::ePropertyType type, double real, int integer, bool boolean);
  // Monotonic host time in nanoseconds: the loop's clock.
  uint64_t upTime() const {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(env_.loop.now().time_since_epoch()).count());
  }
  // A delayed perform on the device's run loop; dropped once the device is gone.
  void schedule(double seconds, std::function<void()> callback);
  void performAction(int action, const gesture::GestureInfo& info, uint64_t actionTime, uint64_t fingerTime,
                     std::span<const gesture::TouchPoint> fingers, int fingerCount);
  void postPrimary(bool down, uint64_t time, bool driverPost, bool locked);
  void handleScroll(const gesture::GestureInfo& info, int phase, uint64_t actionTime, uint64_t fingerTime,
                    std::span<const gesture::TouchPoint> fingers, int fingerCount);
  void handleFlick(const gesture::GestureInfo& info, int status, uint64_t actionTime,
                   std::span<const gesture::TouchPoint> fingers, int fingerCount);
  void startInertia(uint64_t time, const char* why);
  void raiseBoost(double y);
  void handleSwipe(const gesture::GestureInfo& info, int& phase, uint64_t actionTime, uint64_t fingerTime,
                   std::span<const gesture::TouchPoint> fingers, int fingerCount);
  void handleEdgeSwipes(const gesture::GestureInfo& info, int& phase, uint64_t actionTime, uint64_t fingerTime,
                        std::span<const gesture::TouchPoint> fingers, int fingerCount);

  uint16_t feature_;
  gesture::GestureEnginePtr engine_;
  gesture::GestureResults gestures_;
  gesture::TouchDeviceInfo info_;
  std::unique_ptr<gesture::GeFixedString> traceBuffer_;
  std::vector<char> traceStorage_;
  QBTouchModeState touchModeState_;
  std::unique_ptr<TouchDriverClient> driver_;
  double unit_ = 1.0;
  double width_ = 0, height_ = 0;
  int devtype_ = 0;
  int emptyReportCallbacksActive = 0;
  int emptyReportCallbackIdentifier = 0;
  uint64_t emptyReportCallbackTime = 0;
  uint64_t emptyReportCallbackFrameTimeStampWhenRequested = 0;
  uint64_t emptyReportCallbackTimeWhenRequested = 0;
  double period_ = 0.011;
  uint64_t nLastFrameTouchPointCount = 0;
  uint64_t frameTimeStamp = 0;
  double scrollVelocityX = 0, scrollVelocityY = 0;
  double scrollVelocityXSmoothedForAccel = 0, scrollVelocityYSmoothedForAccel = 0;
  bool bScrollPanInProgressBeforeGestureProcessing = false;
  bool bScrollPanInProgress = false;
  bool bGesturesInProgressBeforeGestureProcessing = false;
  bool playbackMode = false;
  uint64_t nextReportExpectedTime = 0;
  int64_t synchronousPlayback = 0;
  int playbackSpeed = 1;
  int wheelScrollPhase = 0;
  bool wheelInertiaTerminate = false;
  int wheelInertiaCallbacksActive = 0;
  int wheelInertiaCallbackIdentifier = 0;
  uint64_t wheelInertiaCallbackTime = 0;
  int wheelInertiaPhase = 0;
  double wheelInertiaX = 0, wheelInertiaY = 0;
  double wheelVerticalDistance = 0;
  int wheelInertiaBoost = 0;
  bool hasDriverConvertingTouchDataToMouseMotion = false;
  bool hasDriverForwarding6120Packets = false;
  YMHIDNub* _nub = nullptr;
  int _touchMode = 0;
  std::unique_ptr<corv::AbstractSocket> _socket;
  uint8_t lastButtonState = 0;
  bool mNotificationCenterClosingRightSwipeInProgress = false;
  double mNotificationCenterClosingRightSwipeProgress = 0;
  int previousGenState = 0;
  bool _toggleMode = true;
  bool _togglePerformed = false;

  mutable std::recursive_mutex mutex_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace touch
