#pragma once
// What the agent's composition hands the device objects it has the device manager make:
// the settings store they and their feature implementations read and write, the runner of
// the tasks their controls are assigned, the services their feature implementations ask of
// the agent (notices, analytics, plug-in manifests, the desktop's questions), and a step run
// on each feature implementation an object makes, where the composition gives an
// implementation of a room above the device objects what it needs of that room (the special
// keys their gesture handlers). Without a store an object uses the process's own
// (QBSettingsManager::instance(): objects a test or a tool makes outside the composition);
// without a runner no task of theirs runs (the rooms above that run tasks ask the
// runner of the object, DeviceTaskRunner.h); without services the
// implementations get the defaults (QBFeatureServices::defaults()); without the step the
// implementations are as their classes make them.

#include <functional>
#include <memory>

class DeviceTaskRunner;
class QBSettingsManager;
class QBFeatureImplementationProtocol;
class QBFeatureServices;
class QBPluginHost;

struct DeviceObjectWiring {
  // Not owned, both: they outlive every device object made with them.
  QBSettingsManager* settings = nullptr;
  const DeviceTaskRunner* taskRunner = nullptr;
  std::shared_ptr<QBFeatureServices> featureServices;
  std::function<void(QBFeatureImplementationProtocol&)> implementationMade;

  // The handed store, else the process's.
  QBSettingsManager& settingsStore() const;
  // The plug-in host of the handed services, else the process's (QBPluginHost::shared()).
  QBPluginHost& pluginHost() const;
};
