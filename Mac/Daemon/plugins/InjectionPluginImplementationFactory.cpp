/*
 * Makes the implementation object for an injection plug-in and records class names by GUID. The
 * record does not influence which class is made.
 */
#include "Mac/Daemon/plugins/InjectionPluginImplementationFactory.h"

#include "Mac/Daemon/Utils/AgentLog.h"

namespace agent {

void InjectionPluginImplementationFactory::registerInjectionPluginImplementationClassForInjectionPlugin(
    const std::string& className, const std::string& guid) {
  agentLog("Application", 2, "QBInjectionPluginImplementationFactory - adding class %s for InjectionPlugin %s",
           className.c_str(), guid.c_str());
  std::lock_guard lock(mutex_);
  // Registering a GUID again replaces the earlier class name.
  classes_[guid] = className;
}

std::unique_ptr<InjectionPluginImplementation> InjectionPluginImplementationFactory::newInjectionPluginImplementation(
    const std::string& guid) const {
  // Never null, and it takes no lock because it does not read the table.
  return std::make_unique<InjectionPluginImplementation>(guid);
}

}  // namespace agent
