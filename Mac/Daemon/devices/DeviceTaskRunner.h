#pragma once
// How a device object finds what carries out a task: the action class of a task id, and
// the task's name for its log lines. The agent's task registry answers (actions/); the
// agent's composition hands it to the device objects (DeviceObjectWiring.h).

#include <cstdint>
#include <string>

class QBActionClass;

class DeviceTaskRunner {
 public:
  virtual ~DeviceTaskRunner() = default;

  // The class that carries out taskId, or nullptr.
  virtual const QBActionClass* actionClassForTask(std::int32_t taskId) const = 0;
  // The task's name, for log lines only.
  virtual std::string taskName(std::int32_t taskId) const = 0;
};
