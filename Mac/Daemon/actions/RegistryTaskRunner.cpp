#include "Mac/Daemon/actions/RegistryTaskRunner.h"

#include "Mac/Daemon/actions/ActionNames.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"

const QBActionClass* RegistryTaskRunner::actionClassForTask(std::int32_t taskId) const {
  return QBActionRegistry::sharedInstance().actionClassForTask(taskId);
}

std::string RegistryTaskRunner::taskName(std::int32_t taskId) const {
  return gettaskidname(static_cast<std::uint32_t>(taskId));
}
