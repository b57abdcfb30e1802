#pragma once
// A table of injection plug-in implementation classes by plug-in GUID. Every GUID gets
// the one implementation class; registrations are kept for the record. The agent's
// composition makes one and hands it down; no class of the agent's registers in it.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Mac/Daemon/plugins/InjectionPluginImplementation.h"

namespace agent {

class InjectionPluginImplementationFactory {
 public:
  InjectionPluginImplementationFactory() = default;

  void registerInjectionPluginImplementationClassForInjectionPlugin(const std::string& className,
                                                                    const std::string& guid);
  std::unique_ptr<InjectionPluginImplementation> newInjectionPluginImplementation(const std::string& guid) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> classes_;
};

}  // namespace agent
