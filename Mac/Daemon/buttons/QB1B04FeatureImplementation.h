#pragma once
// The agent's implementation of the special-keys feature (0x1B04) for one device: it
// learns the device's controls, diverts, remaps or leaves each of them from the user's
// settings, and turns the device's key, raw pointer and raw wheel reports into task runs
// through the task runner and the device's table of running actions it is made with. The
// machinery lives in QB1B04DivertedControls; this class serves it the library's feature,
// the device object, the runner and the table, and carries the feature's events to it on
// the main run loop. It is made only by its maker(), which the agent's composition hands
// the device objects with the runner, the gesture handlers' maker and the key repeat.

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
#include "Mac/Daemon/devices/DeviceObjectWiring.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"
#include "Mac/Daemon/features/QBDivertedControlsQuestions.h"

class DeviceTaskRunner;
class RunningActionTable;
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
  static constexpr bool kMadeOnlyByAHandedMaker = true;

  // The gesture handlers of the controls that carry a gesture task: made by the gesture code
  // (with the maker the implementation is handed) at the first settings pass, set up after
  // each pass, stopped when the device goes away.
  class GestureHandlers {
   public:
    virtual ~GestureHandlers() = default;
    virtual void setupDevicePidDictContext(const plist::Dictionary& deviceSettings, int context) = 0;
    virtual void stopPendingGestures() = 0;
  };
  using GestureHandlersMaker = std::function<std::unique_ptr<GestureHandlers>(QB1B04FeatureImplementation&)>;

  // What the agent's composition hands every implementation through the maker: the runner
  // of the device's tasks, the maker of its gesture handlers (none: a gesture task of a
  // control runs no gesture) and the desktop's key-repeat preference its auto-repeat follows
  // (none: the defaults). The runner and the preference outlive the implementations.
  struct Collaborators {
    const DeviceTaskRunner& tasks;
    GestureHandlersMaker gestureHandlers;
    SystemKeyRepeat* systemKeyRepeat = nullptr;
  };
  // Runs the device's tasks with `runningActions`, the device object's table, which outlives
  // the implementation.
  QB1B04FeatureImplementation(QBDravikDevice& device, RunningActionTable& runningActions, Collaborators collaborators);
  ~QB1B04FeatureImplementation() override;

  // The device objects' maker of the special-keys implementations
  // (DeviceObjectExtras::implementationMakers, under kFeatureID): each made with the device
  // object's table and `collaborators`.
  static DeviceObjectExtras::ImplementationMaker maker(Collaborators collaborators);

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

  // Made on first use; null without a maker.
  GestureHandlers* gestureHandlers();
  // The gesture task of a gesture-button control (from the last settings pass).
  std::optional<std::int32_t> gestureTaskForControl(std::uint32_t controlId) const;
  // The receiver of the raw pointer movement of held controls (none: dropped).
  void setRawXYDelegate(std::weak_ptr<QB1B04EventsProtocol2> delegate);
  QBDravikDevice& dravikDeviceObject() const { return device(); }
  // The runner and the table the device's tasks run with, for the gesture handlers it makes.
  const DeviceTaskRunner& taskRunner() const { return tasks_; }
  RunningActionTable& runningActions() const { return runningActions_; }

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

  const DeviceTaskRunner& tasks_;
  RunningActionTable& runningActions_;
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
