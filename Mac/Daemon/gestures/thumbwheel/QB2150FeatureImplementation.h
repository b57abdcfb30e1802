#pragma once
// Thumbwheel (feature 0x2150) for one device object: the thumbwheel is diverted to the
// agent at every settings change, a handler is chosen for the task assigned to it (from
// the gesture-handler registry, else from the plug-in of the active profile's
// application), and its rotation reports become gesture events for that handler: start,
// movements, end. The end waits half a second, so a rotation that stops and starts again
// within that time stays one gesture; handlers that refuse a delayed end get it at once.
//
// Reports reach the implementation on the main run loop (the listener's executor); the
// statuses, the handler, the timer and the handler calls all live there.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CrossPlatform/vurov/Source/Feature2150Thumbwheel.h"
#include "Mac/Daemon/features/QBEventsListener.h"
#include "Mac/Daemon/gestures/QBGestureHandlerBase.h"
#include "Platform/runloop/RunLoop.h"

class DravikGestureDevice;

class QB2150EventsProtocol {
 public:
  virtual ~QB2150EventsProtocol() = default;
  virtual void onThumbwheelEventWithRotationTimeStampRotationStatusTouchProxySingleTap(int rotation,
                                                                                     unsigned timeStamp, int status,
                                                                                     bool touch, bool proxy,
                                                                                     bool singleTap) = 0;
  virtual void onThumbwheelReportingChangedWithSoftwareIdReportingModeInvertDirection(unsigned softwareId,
                                                                                     int reportingMode,
                                                                                     bool invert) = 0;
};

class QB2150EventsListener : public QBEventsListener<vurov::IIFeature2150Thumbwheel::Event, QB2150EventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void OnThumbwheelEvent(short rotation, unsigned int timeStamp, RotationStatus status, bool touch, bool proxy,
                         bool singleTap) override {
    forward([&](QB2150EventsProtocol& target) {
      target.onThumbwheelEventWithRotationTimeStampRotationStatusTouchProxySingleTap(rotation, timeStamp, status, touch,
                                                                                    proxy, singleTap);
    });
  }
  void OnThumbwheelReportingChanged(unsigned int softwareId, vurov::IIFeature2150Thumbwheel::ReportingMode mode,
                                    bool invert) override {
    forward([&](QB2150EventsProtocol& target) {
      target.onThumbwheelReportingChangedWithSoftwareIdReportingModeInvertDirection(softwareId, mode, invert);
    });
  }
};

class QB2150FeatureImplementation
    : public QBListeningFeatureImplementationFrame<QB2150FeatureImplementation, vurov::IFeature2150Thumbwheel,
                                                   QB2150EventsListener, QB2150EventsProtocol,
                                                   QBCachedFeatureImplementation>,
      public QB2150EventsProtocol {
 public:
  static constexpr int kFeatureID = 0x2150;
  static constexpr const char* kClassName = "QB2150FeatureImplementation";
  static constexpr unsigned kThumbwheelControlId = 0xFF01;
  static constexpr const char* kDaemonKeyControlIDPreferences = "controlIDPreferences";
  static constexpr const char* kDaemonKeyCurrentAssignment = "currentAssignment";
  static constexpr const char* kDaemonKeyAssignmentData = "assignmentData";
  static constexpr const char* kDaemonKeyHorizontalDirectionNatural = "horizontalDirectionNatural";
  static constexpr const char* kDaemonKeyThumbwheelSensitivity = "thumbwheelSensitivity";
  static constexpr auto kEndGestureDelay = std::chrono::milliseconds(500);

  // Rotation statuses of the reports.
  enum RotationStatus : int { kInactive = 0, kStart = 1, kActive = 2, kStop = 3 };
  static const char* rotationStatusString(int status);

  explicit QB2150FeatureImplementation(QBDravikDevice& device);
  ~QB2150FeatureImplementation() override;

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  void onDeviceRemoved() override;
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override;

  void onThumbwheelEventWithRotationTimeStampRotationStatusTouchProxySingleTap(int rotation, unsigned timeStamp,
                                                                             int status, bool touch, bool proxy,
                                                                             bool singleTap) override;
  void onThumbwheelReportingChangedWithSoftwareIdReportingModeInvertDirection(unsigned softwareId, int reportingMode,
                                                                             bool invert) override;

  // Ends a gesture in progress at once (a pending end is sent now).
  void completeGestureInProgress();

  QBGestureHandlerBase* activeThumbwheelGesture() const { return activeGesture_.get(); }
  const plist::Value& currentAssignmentData() const { return currentAssignmentData_; }
  int lastRotationStatus() const { return lastRotationStatus_; }
  int filteredRotationStatus() const { return filteredRotationStatus_; }
  std::uint16_t timeUnitInUs() const { return timeUnitInUs_; }
  bool endGesturePending() const { return endTimer_ && endTimer_->active(); }

 private:
  struct PendingEnd {
    int status = kStop;
    int period = 0;
    int dx = 0;
  };

  void obtainCurrentThumbwheelGesture(const plist::Dictionary& settings);
  void obtainPluginThumbwheelHandler(std::int32_t taskId, const std::string& profilePath, const plist::Value* data);
  void scheduledGestureWithRotationStatusPeriodRotation(int status, int period, int rotation);
  void startPath(int period, int rotation);
  void stopPath(int lastStatus, int period, int rotation);
  void onThumbwheelEndGestureTimerFired();
  bool refusesDelayedTermination() const;
  void cancelEndTimer();
  GestureDevice* gestureDevice();

  std::unique_ptr<DravikGestureDevice> gestureDevice_;
  std::unique_ptr<QBGestureHandlerBase> activeGesture_;
  std::int32_t activeHandlerId_ = 0;
  QBGestureHandlerBase* lastActiveGesture_ = nullptr;
  plist::Value currentAssignmentData_;
  runloop::SourceRef endTimer_;
  PendingEnd pendingEnd_;
  std::uint16_t timeUnitInUs_ = 0;
  std::uint32_t divertedRes_ = 0;
  int lastRotationStatus_ = kInactive;
  int filteredRotationStatus_ = kInactive;
};
