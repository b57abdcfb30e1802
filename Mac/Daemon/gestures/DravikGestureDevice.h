#pragma once
// The gesture code's view of an agent device object: settings and profiles, tasks, the
// shared overlay, and the agent's settings-interface server (re-applying the
// configuration, device notifications) through the device services. Tasks run through the
// task runner and the table of the device's running actions it is handed (else the device
// object's), whose actions' injector, chords and desktop commands it posts through. The
// rest of the agent around it comes from the device object's parts: analytics and local
// notices of its feature services, the overlay renderer of its plug-in host, the
// application in front of its foreground watch; device events pause on the main-thread
// executor they come through; media commands go to the session bus's players.

#include <memory>

#include "CrossPlatform/vurov/Source/Feature211XPivexBase.h"
#include "Mac/Daemon/gestures/GestureDevice.h"

class DeviceTaskRunner;
class QBDravikDevice;
class RunningActionTable;

class DravikGestureDevice final : public GestureDevice {
 public:
  // The loop is the agent's main run loop; tasks run through the device object's runner and
  // table.
  DravikGestureDevice(QBDravikDevice& device, runloop::RunLoop& loop);
  // Tasks run through `tasks` with `runningActions`, the device's table; both outlive it.
  DravikGestureDevice(QBDravikDevice& device, runloop::RunLoop& loop, const DeviceTaskRunner& tasks,
                      RunningActionTable& runningActions);

  runloop::RunLoop& loop() const override { return loop_; }
  std::uint32_t modelId() const override;
  std::uint32_t unitId() const override;
  std::uint32_t extendedModelId() const override;
  int deviceType() const override;
  std::optional<plist::Dictionary> currentDeviceSettings() const override;
  void updateCurrentDeviceSettings(const plist::Dictionary& preferences) override;
  std::optional<plist::Dictionary> getDeviceSettingsForAppPathForSettingsGroup(const std::string& path,
                                                                              const std::string& group) const override;
  void updateDeviceSettingsForAppPathForSettingsGroup(const plist::Dictionary& preferences, const std::string& path,
                                                      const std::string& group) override;
  bool hasProfileWithPath(const std::string& path) const override;
  std::optional<plist::Dictionary> deviceProperties() const override;
  void setDeviceProperty(const std::string& key, const plist::Value& value) override;
  std::string currentActiveApplicationPath() const override;
  const QBActionClass* actionClassForTask(std::int32_t taskId) const override;
  bool executeAction(std::int32_t taskId, const AssignmentData& data, std::int32_t controlId,
                     bool allowMultipleStatefulHandler, bool repeat) override;
  void terminateAction(std::int32_t taskId, std::int32_t controlId) override;
  void onGestureStarted(bool delayAppDetect) override;
  void onGestureEnded(bool delayAppDetect) override;
  void startUsingFeatureNamedWithPriority(const std::string& name, unsigned priority) override;
  void stopUsingFeatureNamed(const std::string& name) override;
  bool anotherDeviceUsingFeatureNamedWithPriority(const std::string& name, unsigned priority) const override;
  std::optional<bool> customOverlayEditedOnce() const override;
  void setCustomOverlayEditedOnce(bool edited) override;
  void completeConfiguration(int context) override;
  void postDeviceNotification(std::int64_t type, const plist::Dictionary& data) override;
  bool hasPointerResolution() const override;
  // Through the device library's Pivex features, with the device's other requests: read
  // from 0x2110 where the device has it, else from 0x2111; written to the feature that owns
  // the switch (wheel_mode_switch::kOwnerFeatureIds: 0x2111 where the device has it, else
  // 0x2110), whose implementation holds the queue of the toggles. The answers come through
  // the main-thread executor, while the device object exists.
  void readWheelMode(WheelModeRead done) override;
  void writeWheelMode(int mode, WheelModeWritten done) override;
  void queueWheelModeToggle(WheelModeToggle toggle) override;
  QBPluginHost& pluginHost() override;
  ActionInjector* injector() override;
  const LinuxChords* chords() override;
  input::DesktopCommands* desktopCommands() override;
  const input::QBInjectorFactory& injectorFactory() override;
  void suspendVurovRunloopEvents() override;
  void resumeVurovRunloopEvents() override;
  void gesturePerformed(const std::string& name, int context) override;
  std::string gesturePerformedWithGroup(const std::string& name, int context, const std::string& group) override;
  void dpiModeChanged(int mode, std::uint16_t value) override;
  std::shared_ptr<IVaridivo> varidivo() override;
  std::string foregroundApplicationPath() override;
  std::shared_ptr<void> observeForegroundApplication(ForegroundObserver observer) override;
  void postLocalNotification(const std::string& name) override;
  bool mediaCommand(MediaCommand command, const std::string& applicationPath) override;

 private:
  // Hands the mode the request answers, or nullopt where it failed (logged with `what`), to
  // `done` on the main loop while the device object exists.
  void deliverWheelMode(vurov::future<vurov::RatchetControlMode> request, const char* what,
                        std::function<void(std::optional<int>)> done);

  QBDravikDevice& device_;
  std::weak_ptr<QBDravikDevice> weak_;
  runloop::RunLoop& loop_;
  const DeviceTaskRunner& tasks_;
  RunningActionTable& runningActions_;
};
