#pragma once
// The task runner of a test whose device objects run no tasks (its program may not link
// the actions): no task has a class, a press runs nothing and a release ends nothing. It
// has no actions' context to hand: asking for one is a fault of the test
// (std::logic_error); a test that posts input for a control hands the task registry's
// runner (actions/tests/TaskRegistryWiring.h).

#include <cstdint>
#include <stdexcept>
#include <string>

#include "Mac/Daemon/devices/DeviceTaskRunner.h"

namespace agent_testing {

class NoTaskRunner final : public DeviceTaskRunner {
 public:
  const QBActionClass* actionClassForTask(std::int32_t) const override { return nullptr; }
  std::string taskName(std::int32_t taskId) const override { return std::to_string(taskId); }
  const ActionContext& actions() const override {
    throw std::logic_error("the test's device objects run no tasks: hand them the task registry's runner");
  }
  bool executeAction(RunningActionTable&, std::int32_t, const AssignmentData&, std::int32_t, bool,
                     bool) const override {
    return false;
  }
  void terminateAction(RunningActionTable&, std::int32_t, std::int32_t) const override {}
};

// The one such runner of the test program (it holds nothing).
inline const DeviceTaskRunner& noTasks() {
  static const NoTaskRunner runner;
  return runner;
}

}  // namespace agent_testing
