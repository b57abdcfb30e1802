#pragma once
// The task registry as the device objects' task runner: the action class registered for a
// task id, and the task's name.

#include "Mac/Daemon/devices/DeviceTaskRunner.h"

class RegistryTaskRunner final : public DeviceTaskRunner {
 public:
  const QBActionClass* actionClassForTask(std::int32_t taskId) const override;
  std::string taskName(std::int32_t taskId) const override;
};
