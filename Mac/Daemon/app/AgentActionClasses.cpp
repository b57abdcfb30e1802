#include "Mac/Daemon/app/AgentActionClasses.h"

#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Daemon/actions/DeviceActionClasses.h"
#include "Mac/Daemon/gestures/GestureActionClasses.h"

namespace agent {

QBActionRegistry agentActionRegistry() {
  return QBActionRegistry::ofTables({&builtInActionClasses(), &deviceActionClasses(), &gestureActionClasses()});
}

}  // namespace agent
