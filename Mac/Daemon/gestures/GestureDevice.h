#pragma once
// What gesture handlers, engines and the gesture-button implementation need of their
// device object and of the agent around it, which they reach through the device only. The
// agent hands in DravikGestureDevice (over its QBDravikDevice, which takes the agent's
// parts from what its composition handed it); tests hand in a recording double.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Daemon/devices/QBActionProtocol.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/gestures/MediaCommand.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

class ActionInjector;
class LinuxChords;
class IVaridivo;

namespace input {
class DesktopCommands;
class QBInjectorFactory;
}

class GestureDevice {
 public:
  virtual ~GestureDevice() = default;

  // The main run loop: the clock of every duration and the home of every timer.
  virtual runloop::RunLoop& loop() const = 0;

  virtual std::uint32_t modelId() const = 0;
  virtual std::uint32_t unitId() const = 0;
  virtual std::uint32_t extendedModelId() const = 0;
  // 3 mouse, 5 trackball, ...
  virtual int deviceType() const = 0;

  // The settings of the active application profile and settings group; nullopt without.
  virtual std::optional<plist::Dictionary> currentDeviceSettings() const = 0;
  virtual void updateCurrentDeviceSettings(const plist::Dictionary& preferences) = 0;
  virtual std::optional<plist::Dictionary> getDeviceSettingsForAppPathForSettingsGroup(const std::string& path,
                                                                                      const std::string& group) const = 0;
  virtual void updateDeviceSettingsForAppPathForSettingsGroup(const plist::Dictionary& preferences,
                                                              const std::string& path, const std::string& group) = 0;
  virtual bool hasProfileWithPath(const std::string& path) const = 0;
  // Values that feature implementations publish ("k2201FeatureCurrentDPI", ...); nullopt
  // when the device object has no properties.
  virtual std::optional<plist::Dictionary> deviceProperties() const = 0;
  virtual void setDeviceProperty(const std::string& key, const plist::Value& value) = 0;
  virtual std::string currentActiveApplicationPath() const = 0;

  // The device's tasks, as its task runner runs them: the class that carries out a task
  // (none: nullptr), and the run and end of a task.
  virtual const QBActionClass* actionClassForTask(std::int32_t taskId) const = 0;
  virtual bool executeAction(std::int32_t taskId, const AssignmentData& data, std::int32_t controlId,
                             bool allowMultipleStatefulHandler, bool repeat) = 0;
  virtual void terminateAction(std::int32_t taskId, std::int32_t controlId) = 0;

  // Foreground-application detection paused for the time of a gesture.
  virtual void onGestureStarted(bool delayAppDetect) = 0;
  virtual void onGestureEnded(bool delayAppDetect) = 0;

  // The on-screen overlay shared between devices.
  virtual void startUsingFeatureNamedWithPriority(const std::string& name, unsigned priority) = 0;
  virtual void stopUsingFeatureNamed(const std::string& name) = 0;
  virtual bool anotherDeviceUsingFeatureNamedWithPriority(const std::string& name, unsigned priority) const = 0;
  virtual std::optional<bool> customOverlayEditedOnce() const = 0;
  virtual void setCustomOverlayEditedOnce(bool edited) = 0;

  // Applies the current settings to the device again, 1 ms later on the main loop.
  virtual void completeConfiguration(int context) = 0;
  // Device notification to the settings window.
  virtual void postDeviceNotification(std::int64_t type, const plist::Dictionary& data) = 0;
  // The device's pointer-resolution implementation exists (0x2201).
  virtual bool hasPointerResolution() const = 0;
  // The wheel's ratchet mode (1 free spin, 2 ratchet), asked on the device's request path
  // without waiting for it: `done` runs later on the main loop with the mode (0 for a device
  // without a Pivex wheel), or with nullopt where the wheel's answer did not come; never once
  // the device object is gone.
  using WheelModeRead = std::function<void(std::optional<int> mode)>;
  virtual void readWheelMode(WheelModeRead done) { done(std::nullopt); }
  // Writes the mode to the wheel the same way (to the one with tunable torque where the
  // device has both kinds, the device's threshold and torque kept): `done` runs on the main
  // loop with true once the device confirmed it, false where it failed or there is no wheel.
  using WheelModeWritten = std::function<void(bool confirmed)>;
  virtual void writeWheelMode(int /*mode*/, WheelModeWritten done) { done(false); }
  // Runs a toggle of the wheel's mode once the toggles asked for before it on this device
  // have ended (each calls its end once); at once on a device without a Pivex wheel.
  using WheelModeToggle = std::function<void(std::function<void()> ended)>;
  virtual void queueWheelModeToggle(WheelModeToggle toggle) {
    toggle([] {});
  }
  // The plug-in host the device object was handed.
  virtual QBPluginHost& pluginHost() = 0;

  // ---- the agent around the device ----
  // Where the handlers post their keys, chords and media keys: the injector the device's
  // tasks run with; null for a device that runs no tasks (then nothing is posted).
  virtual ActionInjector* injector() = 0;
  // The chord table of the desktop the device's tasks run on; null for a device that runs
  // no tasks.
  virtual const LinuxChords* chords() = 0;
  // The desktop commands (overview, launcher, workspace switches) the device's tasks
  // perform; null for a device that runs no tasks (then none is performed).
  virtual input::DesktopCommands* desktopCommands() = 0;
  // What the handlers and their engines make their injectors with: the factory the device's
  // tasks make theirs with.
  virtual const input::QBInjectorFactory& injectorFactory() = 0;
  // Pauses the delivery of device events around blocking work; the calls nest.
  virtual void suspendVurovRunloopEvents() = 0;
  virtual void resumeVurovRunloopEvents() = 0;

  // Analytics: a gesture was performed (context 0 outside the "Fn" group, 1 in it, 2 from
  // the virtual gesture button). The group form returns the group identifier (an empty
  // group asks for a new one; the one given when nothing was sent).
  virtual void gesturePerformed(const std::string& name, int context) = 0;
  virtual std::string gesturePerformedWithGroup(const std::string& name, int context, const std::string& group) = 0;
  // Analytics: the resolution mode switched (1: the alternate speed) to the value.
  virtual void dpiModeChanged(int mode, std::uint16_t value) = 0;

  // The plug-in host's overlay renderer; null without one.
  virtual std::shared_ptr<IVaridivo> varidivo() = 0;

  // Foreground application: its path, and observers told of a change of it. The token
  // returned by observe keeps the observer registered.
  virtual std::string foregroundApplicationPath() = 0;
  using ForegroundObserver = std::function<void(const std::string& applicationPath)>;
  virtual std::shared_ptr<void> observeForegroundApplication(ForegroundObserver observer) = 0;

  // A local notification without an object.
  virtual void postLocalNotification(const std::string& name) = 0;

  // Media players: the command to the player of the application (its desktop entry), else
  // to the playing one. True when it was handed on.
  virtual bool mediaCommand(MediaCommand command, const std::string& applicationPath) = 0;
};
