#pragma once
// The keyboard dial (feature 0x4600) for one device object: its mode set at every setup,
// each dial report handed to the plug-in host and to analytics (waking the display on dial
// use, taking part in the arbitration of the shared overlay), and the plug-in host's
// callbacks served: the task assigned to a dial event in an application's settings, and
// that task run as a gesture handler fed with the dial's rotation. Everything runs on the
// main run loop.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature4600Vantor.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/features/QBEventsListener.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/gestures/QBGestureHandlerBase.h"

class DravikGestureDevice;

class QB4600EventsProtocol {
 public:
  virtual ~QB4600EventsProtocol() = default;
  virtual void onVantorEvent(const vurov::IIFeature4600Vantor::VantorEventData& event) = 0;
  virtual void onVantorChangedWithSwidWithVantorMode(unsigned softwareId,
                                                     const vurov::IIFeature4600Vantor::VantorMode& mode) = 0;
};

class QB4600EventsListener : public QBEventsListener<vurov::IIFeature4600Vantor::VantorEvent, QB4600EventsProtocol> {
 public:
  using QBEventsListener::QBEventsListener;
  void onVantorEvent(vurov::IIFeature4600Vantor::VantorEventData data) override {
    forward([&](QB4600EventsProtocol& target) { target.onVantorEvent(data); });
  }
  void onModeChanged(unsigned int softwareId, vurov::IIFeature4600Vantor::VantorMode mode) override {
    forward([&](QB4600EventsProtocol& target) { target.onVantorChangedWithSwidWithVantorMode(softwareId, mode); });
  }
};

class QB4600FeatureImplementation
    : public QBListeningFeatureImplementationFrame<QB4600FeatureImplementation, vurov::IFeature4600Vantor,
                                                   QB4600EventsListener, QB4600EventsProtocol,
                                                   QBCachedFeatureImplementation>,
      public QB4600EventsProtocol {
 public:
  static constexpr int kFeatureID = 0x4600;
  static constexpr const char* kClassName = "QB4600FeatureImplementation";
  static constexpr const char* kOverlay = "overlay";
  static constexpr unsigned kDialOverlayPriority = 1;
  static constexpr unsigned kPreemptingOverlayPriority = 2;
  static constexpr const char* kUserActivityName = "Mirelle Vantor";
  static constexpr double kUserActivityInterval = 10.0;  // seconds
  enum Touch : std::uint8_t { kTouchStart = 1, kTouchLift = 3 };

  explicit QB4600FeatureImplementation(QBDravikDevice& device);
  ~QB4600FeatureImplementation() override;

  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  void onDeviceRemoved() override { currentDeviceSettings_.reset(); }
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override {
    return plist::Dictionary{};
  }
  // Press and turn is the same in every application: one key path.
  std::optional<plist::Array> nonApplicationSpecificSettings() override {
    return plist::Array{plist::Value(plist::Array{"0x4600", "events", "pressandrotate"})};
  }

  void onVantorEvent(const vurov::IIFeature4600Vantor::VantorEventData& event) override;
  void onVantorChangedWithSwidWithVantorMode(unsigned, const vurov::IIFeature4600Vantor::VantorMode&) override {}
  void fireVantorEvent(const QBPluginHost::VantorEventData& event);
  QBFeatureServices::VantorAnalyticsEvent QBAnalyticsVantorEventFromPM4600VantorEvent(
      const QBPluginHost::VantorEventData& event) const;

  // ---- the plug-in host's callbacks ----
  static std::string actionNameForVantorEvent(int event);
  // The plug-in task name assigned to the event in the application's settings; none.
  std::optional<std::string> TaskIdForEventForApplication(int event, const std::string& applicationPath);
  void ExecuteTaskForTaskIdVantorEventGestureStateSlotRatchet(std::uint32_t handlerId, int event, int gestureState,
                                                             int slot, int ratchet);
  void setRatchetMode(bool ratchet);
  void obtainCurrentGestureForTaskId(std::uint32_t handlerId);
  void completeGestureInProgress();

  bool cachedRatchetMode() const { return cachedRatchetMode_ != 0; }
  QBGestureHandlerBase* activeGesture() const { return activeGesture_.get(); }
  // The loop time of the last declared user activity (seconds), shared by every dial.
  static double& lastUserActivityTime();

 private:
  void onFeatureStarted(QBDravikDevice* poster, const plist::Dictionary& userInfo);
  bool delayFlag(const QBGestureHandlerBase* handler) const;
  GestureDevice* gestureDevice();
  double nowSeconds() const;

  std::unique_ptr<DravikGestureDevice> gestureDevice_;
  std::unique_ptr<QBGestureHandlerBase> activeGesture_;
  std::int32_t lastActiveGestureHandlerID_ = 0;
  QBGestureHandlerBase* lastActiveGesture_ = nullptr;
  std::uint8_t cachedRatchetMode_ = 0;
  std::optional<plist::Dictionary> currentDeviceSettings_;
  // The device object's centre, observed for feature claims.
  DeviceNotificationCenter& deviceNotifications_;
  DeviceNotificationCenter::ObserverId featureObserver_ = 0;
};
