#pragma once
// The injection plug-in implementations by plug-in GUID. Every GUID gets the one
// implementation class; registrations are kept for the record. The process's table is
// sharedInstance(), which the agent's composition hands down.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Mac/Daemon/plugins/InjectionPluginImplementation.h"

namespace agent {

class InjectionPluginImplementationFactory {
 public:
  InjectionPluginImplementationFactory() = default;
  static InjectionPluginImplementationFactory& sharedInstance();

  void registerInjectionPluginImplementationClassForInjectionPlugin(const std::string& className,
                                                                    const std::string& guid);
  std::unique_ptr<InjectionPluginImplementation> newInjectionPluginImplementation(const std::string& guid) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> classes_;
};

}  // namespace agent
