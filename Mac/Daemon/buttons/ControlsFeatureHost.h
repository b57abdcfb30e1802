#pragma once
// What the special-keys code needs of its surroundings: the task runner that runs and ends
// tasks in the device's table of running actions, the device's settings and identity, its
// wheel implementation, the agent's analytics and the plug-in host. The 0x1B04
// implementation serves it from the runner and the table it was made with and from its
// device object; tests hand in a recording fake.

#include <cstdint>
#include <optional>
#include <string>

#include "Mac/Daemon/devices/QBActionProtocol.h"

class ControlsFeatureHost {
 public:
  virtual ~ControlsFeatureHost() = default;

  // The device object, handed to the key-events and raw-XY delegates.
  virtual QBDravikDevice* dravikDevice() const = 0;

  // The task runner's calls: the class that carries out a task (none: nullptr), and the run
  // and end of a control's task (the device's table of running actions, plug-in path).
  virtual const QBActionClass* actionClassForTask(std::int32_t taskId) const = 0;
  virtual bool executeAction(std::int32_t taskId, const AssignmentData& data, std::uint32_t controlId,
                             bool allowMultipleStatefulHandler, bool repeat) = 0;
  virtual void terminateAction(std::int32_t taskId, std::uint32_t controlId) = 0;

  // The path of the application whose profile is active; empty for the device's own.
  virtual std::string currentActiveApplicationPath() const = 0;

  virtual std::uint32_t modelId() const = 0;
  virtual std::uint32_t extendedModelId() const = 0;
  virtual std::uint32_t unitId() const = 0;

  // Tells the device's high-resolution wheel that a control next to it moved.
  virtual void wheelDisturbance() = 0;
  // Analytics: a tilt of the wheel was clicked (direction 2 left, 3 right).
  virtual void tiltClickPerformed(int direction) = 0;
  // Analytics: a click of a control to be counted, with its task (none: nullopt).
  virtual void countClick(std::uint32_t controlId, std::optional<std::int32_t> taskId,
                          const std::string& applicationPath) = 0;

  // A held control plus the wheel: one horizontal scroll step of the device's wheel
  // handler (no acceleration), with the direction and speed of the last settings pass and
  // the wheel's multiplier (15 for high-resolution reports, else 1).
  virtual void rawWheelScroll(bool naturalScrolling, double scrollingSpeed, unsigned multiplier, std::int32_t dy) = 0;
  // Analytics: wheel use while a control was held.
  virtual void rawWheelUsage(std::uint32_t positiveRotation, std::uint32_t negativeRotation,
                             std::int64_t usageDurationSeconds) = 0;

  // The auto-repeat a plug-in of the active application declares for a task.
  struct PluginRepeat {
    bool repeats = false;
    std::int32_t delayMilliseconds = -1;
    std::int32_t repeatMilliseconds = -1;
  };
  // nullopt when no plug-in declares the task's repeat.
  virtual std::optional<PluginRepeat> pluginTaskAutoRepeat(std::int32_t taskId) = 0;
};
