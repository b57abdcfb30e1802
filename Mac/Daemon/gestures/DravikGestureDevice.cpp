/*
 * Gives gesture handlers their view of a device by forwarding calls to the QBDravikDevice, its
 * agent and feature services, and a task runner. Most methods pass straight through; the
 * wheel-mode methods do more, as they find the Pivex feature, send an asynchronous request and
 * hand the answer to a callback on the main thread. Actions start and end against one shared
 * running-action table. The device, loop, runner and table are held by reference and must outlive
 * this object, while work that runs later holds the device weakly.
 */
#include "Mac/Daemon/gestures/DravikGestureDevice.h"

#include <chrono>

#include "CrossPlatform/vurov/Source/Feature2110Pivex.h"
#include "CrossPlatform/vurov/Source/Feature2111PivexWithTunableTorque.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"
#include "Mac/Daemon/Utils/MainThreadExecutor.h"
#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/devices/DeviceTaskRunner.h"
#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/LibraryDevice.h"
#include "Mac/Daemon/features/pivex/WheelModeSwitch.h"
#include "Mac/Daemon/features/pivex/WheelModeToggles.h"
#include "Mac/Daemon/gestures/GestureLog.h"
#include "Mac/Daemon/gestures/MprisPlayers.h"

// Uses the device's own runner and table. Owners with a separate runner, such as the
// diverted-control handlers, call the longer constructor instead.
DravikGestureDevice::DravikGestureDevice(QBDravikDevice& device, runloop::RunLoop& loop)
    : DravikGestureDevice(device, loop, device.taskRunner(), device.runningActions()) {}

// weak_from_this gives an empty pointer unless a shared_ptr already owns the device. Built too
// early, for instance inside the device's constructor, this object would have an expired weak_ and
// completeConfiguration would do nothing.
DravikGestureDevice::DravikGestureDevice(QBDravikDevice& device, runloop::RunLoop& loop, const DeviceTaskRunner& tasks,
                                         RunningActionTable& runningActions)
    : device_(device), weak_(device.weak_from_this()), loop_(loop), tasks_(tasks), runningActions_(runningActions) {}

std::uint32_t DravikGestureDevice::modelId() const { return device_.modelId(); }
std::uint32_t DravikGestureDevice::unitId() const { return device_.unitId(); }
std::uint32_t DravikGestureDevice::extendedModelId() const { return device_.extendedModelId(); }
int DravikGestureDevice::deviceType() const { return device_.deviceType(); }

std::optional<plist::Dictionary> DravikGestureDevice::currentDeviceSettings() const {
  return device_.currentDeviceSettings();
}
void DravikGestureDevice::updateCurrentDeviceSettings(const plist::Dictionary& preferences) {
  device_.updateCurrentDeviceSettings(preferences);
}
std::optional<plist::Dictionary> DravikGestureDevice::getDeviceSettingsForAppPathForSettingsGroup(
    const std::string& path, const std::string& group) const {
  return device_.getDeviceSettingsForAppPathForSettingsGroup(path, group);
}
void DravikGestureDevice::updateDeviceSettingsForAppPathForSettingsGroup(const plist::Dictionary& preferences,
                                                                         const std::string& path,
                                                                         const std::string& group) {
  device_.updateDeviceSettingsForAppPathForSettingsGroup(preferences, path, group);
}
bool DravikGestureDevice::hasProfileWithPath(const std::string& path) const { return device_.hasProfileWithPath(path); }
std::optional<plist::Dictionary> DravikGestureDevice::deviceProperties() const { return device_.deviceProperties(); }
void DravikGestureDevice::setDeviceProperty(const std::string& key, const plist::Value& value) {
  device_.deviceProperties().set(key, value);
}
std::string DravikGestureDevice::currentActiveApplicationPath() const { return device_.currentActiveApplicationPath(); }

const QBActionClass* DravikGestureDevice::actionClassForTask(std::int32_t taskId) const {
  return tasks_.actionClassForTask(taskId);
}
// Start and end must go through the same runningActions_ table, because terminateAction finds what
// to stop by the task and control id recorded there.
bool DravikGestureDevice::executeAction(std::int32_t taskId, const AssignmentData& data, std::int32_t controlId,
                                        bool allowMultipleStatefulHandler, bool repeat) {
  return tasks_.executeAction(runningActions_, taskId, data, controlId, allowMultipleStatefulHandler, repeat);
}
void DravikGestureDevice::terminateAction(std::int32_t taskId, std::int32_t controlId) {
  tasks_.terminateAction(runningActions_, taskId, controlId);
}
void DravikGestureDevice::onGestureStarted(bool delayAppDetect) { device_.onGestureStartedDelayAppDetect(delayAppDetect); }
void DravikGestureDevice::onGestureEnded(bool delayAppDetect) { device_.onGestureEndedDelayAppDetect(delayAppDetect); }
void DravikGestureDevice::startUsingFeatureNamedWithPriority(const std::string& name, unsigned priority) {
  device_.startUsingFeatureNamedWithPriority(name, priority);
}
void DravikGestureDevice::stopUsingFeatureNamed(const std::string& name) { device_.stopUsingFeatureNamed(name); }
bool DravikGestureDevice::anotherDeviceUsingFeatureNamedWithPriority(const std::string& name, unsigned priority) const {
  return device_.anotherDeviceUsingFeatureNamedWithPriority(name, priority);
}
std::optional<bool> DravikGestureDevice::customOverlayEditedOnce() const { return device_.customOverlayEditedOnce(); }
void DravikGestureDevice::setCustomOverlayEditedOnce(bool edited) { device_.setCustomOverlayEditedOnce(edited); }

void DravikGestureDevice::completeConfiguration(int context) {
  // 1 ms later on the main loop, while the device object still exists.
  std::weak_ptr<QBDravikDevice> weak = weak_;
  // The timer captures the weak pointer and not this, since this object may be gone when it fires.
  // If lock fails, the configuration is simply not completed.
  loop_.addTimer(std::chrono::milliseconds(1), [weak, context] {
    if (auto device = weak.lock()) device->agentServices().completeDravikDeviceConfigurationContext(*device, context);
  });
}

// Names the device by model, unit and extended model id, in that order; dpiModeChanged below
// passes the same ids as model, extended model, unit. type is narrowed to int, so its value must
// fit one.
void DravikGestureDevice::postDeviceNotification(std::int64_t type, const plist::Dictionary& data) {
  device_.agentServices().postDaemonNotificationPidUnitIdExtendedModelIdData(
      static_cast<int>(type), device_.modelId(), device_.unitId(), device_.extendedModelId(), data);
}

// Looks only at whether the device object has an implementation for feature 0x2201; nothing is
// asked of the hardware.
bool DravikGestureDevice::hasPointerResolution() const {
  return device_.getFeatureImplementationForFeatureID(0x2201) != nullptr;
}

namespace {

constexpr const char* kTag = "DravikGestureDevice";

// The device library's feature T where the device object has an implementation of it (it
// looked the feature up when the device connected); null otherwise.
template <class T>
std::shared_ptr<T> pivexFeature(const QBDravikDevice& device, int featureId) {
  // The implementation table is checked first, so the library is not asked for a feature the
  // device object never set up.
  if (!device.getFeatureImplementationForFeatureID(featureId)) return nullptr;
  return library_device::feature<T>(device.internalDevicePtr());
}

// The Pivex feature that owns the wheel-mode switch on the device (the first of the owners
// it has an implementation of), 0 where it has none.
int wheelModeOwner(const QBDravikDevice& device) {
  // The order of kOwnerFeatureIds decides when a device has several of them.
  for (const int featureId : wheel_mode_switch::kOwnerFeatureIds)
    if (device.getFeatureImplementationForFeatureID(featureId)) return featureId;
  return 0;
}

}  // namespace

// Shared by reading and writing: turns the answer into an optional mode, empty when the request
// failed. what names the request in the log.
void DravikGestureDevice::deliverWheelMode(vurov::future<vurov::RatchetControlMode> request, const char* what,
                                           std::function<void(std::optional<int>)> done) {
  const vurov::weak_executor mainThread(device_.featureServices().mainThreadExecutor(), weak_);
  request.on(mainThread)
      .then(
          [what, done = std::move(done)](vurov::future<vurov::RatchetControlMode> answered) {
            std::optional<int> mode;
            try {
              // get rethrows the error of a failed request, which the catch turns into an empty
              // mode and a log line.
              mode = static_cast<int>(answered.get().wheelMode);
            } catch (const std::exception& error) {
              gesturelog::line(gesturelog::LogLevel::Error, kTag, "-- %s failed: %s", what, error.what());
            }
            // Called outside the try block, so an exception thrown by the callback is not mistaken
            // for a failed request.
            done(mode);
          },
          what)
      .ignore();
}

void DravikGestureDevice::readWheelMode(WheelModeRead done) {
  // 0x2110 is tried first and 0x2111 only if that gives nothing. Both fit one pointer through
  // their common base, so a single request serves either.
  std::shared_ptr<vurov::IFeature211XPivexBase> pivex = pivexFeature<vurov::IFeature2110Pivex>(device_, 0x2110);
  if (!pivex) pivex = pivexFeature<vurov::IFeature2111PivexWithTunableTorque>(device_, 0x2111);
  if (!pivex) {
    // Here the callback runs before readWheelMode returns, while with a wheel it runs later.
    // Callers must cope with both, and must tell 0 (no wheel) from an empty mode (the read
    // failed).
    done(0);  // no Pivex wheel: no mode
    return;
  }
  deliverWheelMode(pivex->GetRatchetControlModeAsync(), "GetRatchetControlMode", std::move(done));
}

// Writes through the feature that owns the switch rather than the first one found, as
// readWheelMode does. Without an owner, or without its library feature, done gets false before
// this returns. Success means that the device answered; the mode it reports is not compared with
// the one asked for.
void DravikGestureDevice::writeWheelMode(int mode, WheelModeWritten done) {
  const int owner = wheelModeOwner(device_);
  std::shared_ptr<vurov::IFeature211XPivexBase> pivex;
  if (owner == 0x2111)
    pivex = pivexFeature<vurov::IFeature2111PivexWithTunableTorque>(device_, 0x2111);
  else if (owner == 0x2110)
    pivex = pivexFeature<vurov::IFeature2110Pivex>(device_, 0x2110);
  if (!pivex) {
    done(false);
    return;
  }
  // Zero threshold and torque: the wheel keeps its own.
  deliverWheelMode(pivex->SetRatchetControlModeAsync(static_cast<std::uint32_t>(mode), 0, 0), "SetRatchetControlMode",
                   [done = std::move(done)](std::optional<int> answered) { done(answered.has_value()); });
}

// Runs the toggle through the owner's WheelModeToggles, so that toggles on the same wheel share
// one place that orders them.
void DravikGestureDevice::queueWheelModeToggle(WheelModeToggle toggle) {
  if (const int owner = wheelModeOwner(device_)) {
    if (auto* wheel = dynamic_cast<WheelModeSwitch*>(device_.getFeatureImplementationForFeatureID(owner))) {
      wheel->wheelModeToggles().run(std::move(toggle));
      return;
    }
  }
  // No owner, or one that is not a WheelModeSwitch: the toggle runs right away. It expects a
  // callback to report that it is done, and gets an empty one since nothing waits for it.
  toggle([] {});
}

QBPluginHost& DravikGestureDevice::pluginHost() { return device_.pluginHost(); }

// The address of a member of the runner's actions, so never null for this device; the same holds
// for chords and desktopCommands below.
ActionInjector* DravikGestureDevice::injector() { return &tasks_.actions().injector; }

const LinuxChords* DravikGestureDevice::chords() { return &tasks_.actions().chords; }

input::DesktopCommands* DravikGestureDevice::desktopCommands() { return &tasks_.actions().desktop; }

const input::QBInjectorFactory& DravikGestureDevice::injectorFactory() { return tasks_.actions().injectors; }

// Pauses the executor that also carries the wheel-mode answers, so every suspend needs its resume.
void DravikGestureDevice::suspendVurovRunloopEvents() { device_.featureServices().mainThreadExecutor().pause(); }
void DravikGestureDevice::resumeVurovRunloopEvents() { device_.featureServices().mainThreadExecutor().resume(); }

void DravikGestureDevice::gesturePerformed(const std::string& name, int context) {
  device_.featureServices().gesturePerformed(name, context);
}
std::string DravikGestureDevice::gesturePerformedWithGroup(const std::string& name, int context,
                                                           const std::string& group) {
  return device_.featureServices().gesturePerformedWithGroup(name, context, group);
}
void DravikGestureDevice::dpiModeChanged(int mode, std::uint16_t value) {
  device_.featureServices().dpiModeChanged(mode, value, device_.modelId(), device_.extendedModelId(),
                                           device_.unitId());
}

std::shared_ptr<IVaridivo> DravikGestureDevice::varidivo() { return device_.pluginHost().varidivo(); }

std::string DravikGestureDevice::foregroundApplicationPath() {
  auto application = device_.foregroundApplications().currentApplication();
  // An empty path means that no application is in front.
  return application ? application->path : std::string();
}
std::shared_ptr<void> DravikGestureDevice::observeForegroundApplication(ForegroundObserver observer) {
  // An empty observer is not registered and yields a null handle; calling an empty std::function
  // later would throw.
  if (!observer) return nullptr;
  // The wrapper passes on just the path, which keeps ForegroundApplication out of the handlers'
  // interface. The observer is moved into it and lives as long as the registration keeps the
  // wrapper.
  return device_.foregroundApplications().addApplicationObserver(
      [observer = std::move(observer)](const ForegroundApplication& application) { observer(application.path); });
}

void DravikGestureDevice::postLocalNotification(const std::string& name) {
  device_.featureServices().postLocalNotification(name);
}

bool DravikGestureDevice::mediaCommand(MediaCommand command, const std::string& applicationPath) {
  // The result tells whether a player took the command; handlers use it only to log a refusal.
  return commandSessionBusPlayers(loop_, command, applicationPath);
}
