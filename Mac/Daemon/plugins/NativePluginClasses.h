#pragma once
// The class tables the agent's own plug-ins are made from: the browser plug-ins'
// implementation classes by plug-in GUID, and the injection plug-ins'. The composition
// hands down the tables it made; both outlive every plug-in.

namespace agent {

class BrowserPluginImplementationFactory;
class InjectionPluginImplementationFactory;

struct NativePluginClasses {
  const BrowserPluginImplementationFactory& browsers;
  const InjectionPluginImplementationFactory& injections;
};

}  // namespace agent
