#pragma once
// The agent's implementation of the special-keys feature (0x1B04) for one device: it
// learns the device's controls, diverts, remaps or leaves each of them from the user's
// settings, and turns the device's key, raw pointer and raw wheel reports into task runs
// through the task runner the device object was handed. The machinery lives in
// QB1B04DivertedControls; this class serves it the library's feature, the device object and
// its runner, and carries the feature's events to it on the main run loop.

#include <functional>
#include <memory>
#include <optional>

#include "CrossPlatform/vurov/Source/Feature1B04DivertedControls.h"
#include "Mac/Daemon/buttons/FeatureServicesClickAnalytics.h"
#include "Mac/Daemon/buttons/QB1B04KeyEventsProtocol.h"
#include "Mac/Daemon/buttons/QB1B04DivertedControls.h"
#include "Mac/Daemon/buttons/RawWheelScroller.h"
#include "Mac/Daemon/buttons/DivertedControlsFeatureAccess.h"
#include "Mac/Daemon/buttons/ControlsFeatureHost.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"
#include "Mac/Daemon/features/QBDivertedControlsQuestions.h"

class SystemKeyRepeat;
class QB1B04EventsListener;
class QB1B04EventsListener2;
class QB1B04V5RawWheelEventsListener;

// Targets of the feature's event bridges.
class QB1B04EventsProtocol {
 public:
  virtual ~QB1B04EventsProtocol() = default;
  virtual void onKeyChange(const std::vector<std::uint32_t>& controls) = 0;
  virtual void onKeyDivertedControlDivertChangedDivertedRemap(unsigned swid, unsigned control, bool divertChanged,
                                                              bool diverted, unsigned remap) = 0;
  virtual void onAnalyticsKeyEventsWithControlIdsEvents(const std::vector<unsigned>& controlIds,
                                                        const std::vector<unsigned>& events) = 0;
};
class QB1B04V5RawWheelEventsProtocol {
 public:
  virtual ~QB1B04V5RawWheelEventsProtocol() = default;
  virtual void onRawWheelPeriodDy(bool resolution, unsigned period, int dy) = 0;
};

class QB1B04FeatureImplementation final
    : public QBFeatureImplementationFrame<QB1B04FeatureImplementation, vurov::IFeature1B04SpecialKeys>,
      public QB1B04EventsProtocol,
      public QB1B04EventsProtocol2,
      public QB1B04V5RawWheelEventsProtocol,
      public QBDivertedControlsQuestions,
      private ControlsFeatureHost,
      private DivertedControlsFeatureAccess {
 public:
  static constexpr int kFeatureID = 0x1B04;
  static constexpr const char* kClassName = "QB1B04FeatureImplementation";

  explicit QB1B04FeatureImplementation(QBDravikDevice& device);
  ~QB1B04FeatureImplementation() override;

  // The device's feature protocol.
  void onConnected(bool settingsRetained) override;
  void onDisconnected() override;
  void onDeviceRemoved() override;
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  // After the settings pass: whether gestures on special keys are offered, stored once.
  void postSetupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                     int context) override;
  // Puts the device's control ids into its settings when they are not there yet.
  void publishControlIds(const plist::Dictionary& deviceSettings);
  bool respondsToEnableWriteCaching() const override { return true; }
  void enableWriteCaching(bool enabled) override;
  std::optional<plist::Array> removedDeviceSettings() override;
  // Logs the feature handle and the control -> task and control -> gesture task tables.
  void debugDump() override;

  // Bridge targets.
  void onKeyChange(const std::vector<std::uint32_t>& controls) override;
  void onKeyDivertedControlDivertChangedDivertedRemap(unsigned swid, unsigned control, bool divertChanged,
                                                      bool diverted, unsigned remap) override;
  void onAnalyticsKeyEventsWithControlIdsEvents(const std::vector<unsigned>& controlIds,
                                                const std::vector<unsigned>& events) override;
  void onRawXYFromDravikDevice(std::int32_t dx, std::int32_t dy, QBDravikDevice* device) override;
  void onRawWheelPeriodDy(bool resolution, unsigned period, int dy) override;

  // What other implementations ask about the controls (false without the machinery).
  bool isButtonDiverted(std::uint32_t controlId) override {
    return specialKeys_ && specialKeys_->configuration().isButtonDiverted(controlId);
  }
  bool isButtonRemapped(std::uint32_t controlId) override {
    return specialKeys_ && specialKeys_->configuration().isButtonRemapped(controlId);
  }
  bool isThereAButtonRemappedTo(std::uint32_t controlId) override {
    return specialKeys_ && specialKeys_->configuration().isThereAButtonRemappedTo(controlId);
  }
  bool isThereAButtonWithTask(std::int32_t taskId) override {
    return specialKeys_ && specialKeys_->configuration().isThereAButtonWithTask(taskId);
  }

  // The machinery; null when the process had no main run loop for it.
  QB1B04DivertedControls* specialKeys() { return specialKeys_.get(); }

  // The gesture handlers of the controls that carry a gesture task: kept by the gesture
  // code (the agent's composition hands the implementation their maker), set up after each
  // settings pass, stopped when the device goes away.
  class GestureHandlers {
   public:
    virtual ~GestureHandlers() = default;
    virtual void setupDevicePidDictContext(const plist::Dictionary& deviceSettings, int context) = 0;
    virtual void stopPendingGestures() = 0;
  };
  using GestureHandlersMaker = std::function<std::unique_ptr<GestureHandlers>(QB1B04FeatureImplementation&)>;
  void setGestureHandlersMaker(GestureHandlersMaker maker) { gestureHandlersMaker_ = std::move(maker); }
  // Made on first use; null without a maker.
  GestureHandlers* gestureHandlers();
  // The gesture task of a gesture-button control (from the last settings pass).
  std::optional<std::int32_t> gestureTaskForControl(std::uint32_t controlId) const;
  // The receiver of the raw pointer movement of held controls (none: dropped).
  void setRawXYDelegate(std::weak_ptr<QB1B04EventsProtocol2> delegate);
  QBDravikDevice& dravikDeviceObject() const { return device(); }

  // The desktop's key-repeat preference this device's auto-repeat follows (the agent's
  // composition hands it over as the implementation is made; without one, the defaults).
  void setSystemKeyRepeat(SystemKeyRepeat* systemRepeat);

 private:
  // ControlsFeatureHost
  QBDravikDevice* dravikDevice() const override;
  const QBActionClass* actionClassForTask(std::int32_t taskId) const override;
  bool executeAction(std::int32_t taskId, const AssignmentData& data, std::uint32_t controlId,
                     bool allowMultipleStatefulHandler, bool repeat) override;
  void terminateAction(std::int32_t taskId, std::uint32_t controlId) override;
  std::string currentActiveApplicationPath() const override;
  std::uint32_t modelId() const override;
  std::uint32_t extendedModelId() const override;
  std::uint32_t unitId() const override;
  void wheelDisturbance() override;
  void tiltClickPerformed(int direction) override;
  void countClick(std::uint32_t controlId, std::optional<std::int32_t> taskId,
                  const std::string& applicationPath) override;
  void rawWheelScroll(bool naturalScrolling, double scrollingSpeed, unsigned multiplier, std::int32_t dy) override;
  void rawWheelUsage(std::uint32_t positiveRotation, std::uint32_t negativeRotation,
                     std::int64_t usageDurationSeconds) override;
  std::optional<PluginRepeat> pluginTaskAutoRepeat(std::int32_t taskId) override;

  // DivertedControlsFeatureAccess
  std::optional<unsigned> getCount() override;
  std::optional<ControlInfo> getCtrlIdInfo(unsigned index) override;
  std::optional<Reporting> getCtrlIdReporting(std::uint32_t controlId) override;
  bool setCtrlIdReporting(std::uint32_t controlId, const Reporting& reporting) override;
  unsigned version() const override;
  Failure lastFailure() const override;

  QBDravikDevice& device() const { return QBFeatureImplementationFrame::dravikDevice(); }
  // Requests `handle` as one of the device's passes, called with the device's special-keys
  // implementation of then (none when the device has gone).
  void handleAsDevicePass(std::function<void(QB1B04FeatureImplementation&)> handle);
  void subscribeBridges();
  void unsubscribeBridges();

  std::unique_ptr<QB1B04DivertedControls> specialKeys_;
  GestureHandlersMaker gestureHandlersMaker_;
  std::unique_ptr<GestureHandlers> gestureHandlers_;
  std::unique_ptr<RawWheelScroller> rawWheelScroller_;
  // The click counter of a model that takes part in usage analytics, made at its first
  // connection.
  std::unique_ptr<ClickCounter> clickCounter_;
  std::shared_ptr<QB1B04EventsListener> keyBridge_;
  std::shared_ptr<QB1B04EventsListener2> rawXYBridge_;
  std::shared_ptr<QB1B04V5RawWheelEventsListener> rawWheelBridge_;
  // The control list last put into the device's settings.
  std::optional<plist::Value> publishedControlIds_;
};
