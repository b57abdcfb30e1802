#pragma once
// What the agent's composition hands the device objects it has the device manager make.
// Required, so that a wiring cannot be made without them: the settings store they and
// their feature implementations read and write, the services their feature
// implementations ask of the agent (notices, analytics, plug-in manifests, the desktop's
// questions), the agent services that carry their calls up to the
// application (the device list, notifications for the settings window, setup rounds), the
// watch of the application in front that the objects with application profiles follow,
// the wheel services their implementations' wheel handlers post through and ask about Shift,
// the application plug-in host the objects and their implementations ask (which plug-in
// serves an application, the events it forwards), the live objects of their device manager,
// where each object enters and finds its siblings (LiveDeviceObjects.h), and the runner of the
// tasks their controls are assigned (the rooms above that run tasks ask the runner of the
// object, DeviceTaskRunner.h), and the table of feature implementation classes the objects
// make their implementations from, and the table of gesture handler classes their
// implementations and gesture objects make their gesture handlers from. Each object holds the services, the watch, the plug-in host
// and the live objects, so they live as long as the last object made with them.
// Beside these (DeviceObjectExtras): the makers of the implementation classes of rooms above
// that need more than their device object (by feature id: without one such a class is not
// made), each handed the device object and its table of running actions
// (RunningActionTable.h) by the object that makes it, with whatever else the composition
// bound into the maker (the task runner, the makers of a room above); and the draw of a unit
// id for a device that has none of its own (without one, a seeded generator's: 1 to 2^31-1).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class DeviceTaskRunner;
class FeatureDeviceServices;
class LiveDeviceObjects;
class QBDeviceAgentServices;
class QBSettingsManager;
class QBFeatureImplementationFactory;
class QBFeatureImplementationProtocol;
class QBFeatureServices;
class QBForegroundApplicationDetector;
class QBGestureHandlerFactory;
class QBPluginHost;
class RunningActionTable;
class WheelServices;

struct DeviceObjectExtras {
  using ImplementationMaker =
      std::function<std::shared_ptr<QBFeatureImplementationProtocol>(FeatureDeviceServices&, RunningActionTable&)>;
  std::map<int, ImplementationMaker> implementationMakers;
  std::function<std::uint32_t()> unitIdGenerator;
};

struct DeviceObjectWiring : DeviceObjectExtras {
  // `settings`, `taskRunner`, `implementations` and `gestureHandlers` outlive every device object made with the
  // wiring; no service, nor the watch, nor the plug-in host, nor the live objects are null
  // (std::invalid_argument).
  DeviceObjectWiring(QBSettingsManager& settings, std::shared_ptr<QBFeatureServices> featureServices,
                     std::shared_ptr<QBDeviceAgentServices> agentServices,
                     std::shared_ptr<QBForegroundApplicationDetector> foregroundApplications,
                     std::shared_ptr<WheelServices> wheelServices, std::shared_ptr<QBPluginHost> pluginHost,
                     std::shared_ptr<LiveDeviceObjects> liveObjects, const DeviceTaskRunner& taskRunner,
                     const QBFeatureImplementationFactory& implementations,
                     const QBGestureHandlerFactory& gestureHandlers, DeviceObjectExtras extras = {});

  QBSettingsManager& settingsStore() const { return *settings_; }
  QBFeatureServices& featureServices() const { return *featureServices_; }
  QBDeviceAgentServices& agentServices() const { return *agentServices_; }
  QBForegroundApplicationDetector& foregroundApplications() const { return *foregroundApplications_; }
  WheelServices& wheelServices() const { return *wheelServices_; }
  const DeviceTaskRunner& taskRunner() const { return *taskRunner_; }
  const QBFeatureImplementationFactory& implementations() const { return *implementations_; }
  const QBGestureHandlerFactory& gestureHandlers() const { return *gestureHandlers_; }
  QBPluginHost& pluginHost() const { return *pluginHost_; }
  LiveDeviceObjects& liveObjects() const { return *liveObjects_; }
  const std::shared_ptr<LiveDeviceObjects>& sharedLiveObjects() const { return liveObjects_; }

 private:
  QBSettingsManager* settings_;
  std::shared_ptr<QBFeatureServices> featureServices_;
  std::shared_ptr<QBDeviceAgentServices> agentServices_;
  std::shared_ptr<QBForegroundApplicationDetector> foregroundApplications_;
  std::shared_ptr<WheelServices> wheelServices_;
  std::shared_ptr<QBPluginHost> pluginHost_;
  std::shared_ptr<LiveDeviceObjects> liveObjects_;
  const DeviceTaskRunner* taskRunner_;
  const QBFeatureImplementationFactory* implementations_;
  const QBGestureHandlerFactory* gestureHandlers_;
};
