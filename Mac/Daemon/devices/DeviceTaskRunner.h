#pragma once
// What runs the tasks of a device object's controls: it finds the action class of a task
// id, runs a stateless action at once, keeps a stateful one in the device's table of running
// actions (RunningActionTable.h) from its press to its release, and hands a task without a
// class to the device's plug-in host. The agent's composition makes it over the task
// registry (actions/) and hands it down: to the device objects' wiring (DeviceObjectWiring.h)
// and to the makers of the implementations that run a device's controls. The rooms above the
// device objects that run tasks (buttons, gestures, plug-ins) call it with the device's
// table; the device object itself never asks it anything: it only owns the table.
//
// Everything runs on the main run loop.

#include <cstdint>
#include <string>

#include "Mac/Daemon/devices/QBActionProtocol.h"

class RunningActionTable;

class DeviceTaskRunner {
 public:
  virtual ~DeviceTaskRunner() = default;

  // The class that carries out taskId, or nullptr.
  virtual const QBActionClass* actionClassForTask(std::int32_t taskId) const = 0;
  // The task's name, for log lines only.
  virtual std::string taskName(std::int32_t taskId) const = 0;
  // What the actions it runs post through, for the rooms above that post input of their
  // own for a device's control (gesture handlers).
  virtual const ActionContext& actions() const = 0;

  // A press (repeat: an auto-repeat tick) of the control that runs taskId on the device of
  // `running`, its table of running actions: false when nothing ran (no class, another
  // stateful action in the way).
  virtual bool executeAction(RunningActionTable& running, std::int32_t taskId, const AssignmentData& data,
                             std::int32_t controlId, bool allowMultipleStatefulHandler, bool repeat) const = 0;
  // The release of the control: ends the stateful action it started, or tells the plug-in.
  virtual void terminateAction(RunningActionTable& running, std::int32_t taskId, std::int32_t controlId) const = 0;
};
