#pragma once
// The device objects' task runner over the task registry: the action class registered for a
// task id, the task's name, and the running of a control's task with a device's table of
// running actions (a stateless action at once, a stateful one from press to release in the
// table, a task without a class through the device's plug-in host). The agent's composition
// makes one over the registry and hands it down with the device objects' wiring and to the
// makers of the implementations that run a device's controls.

#include "Mac/Daemon/devices/DeviceTaskRunner.h"

class QBActionRegistry;
struct ActionContext;

class RegistryTaskRunner final : public DeviceTaskRunner {
 public:
  // The actions run with the context; the registry and the context must outlive the runner.
  RegistryTaskRunner(const QBActionRegistry& registry, const ActionContext& actions)
      : registry_(registry), actions_(actions) {}

  const QBActionClass* actionClassForTask(std::int32_t taskId) const override;
  std::string taskName(std::int32_t taskId) const override;
  const ActionContext& actions() const override { return actions_; }
  bool executeAction(RunningActionTable& running, std::int32_t taskId, const AssignmentData& data,
                     std::int32_t controlId, bool allowMultipleStatefulHandler, bool repeat) const override;
  void terminateAction(RunningActionTable& running, std::int32_t taskId, std::int32_t controlId) const override;

 private:
  // The plug-in path; state 0 inactive, 1 press, 2 repeat, 3 release.
  void executePluginAction(RunningActionTable& running, std::int32_t taskId, const AssignmentData& data,
                           std::int32_t controlId, int state, bool allowMultiple, bool repeat) const;

  const QBActionRegistry& registry_;
  const ActionContext& actions_;
};
