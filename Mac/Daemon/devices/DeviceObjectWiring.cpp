/*
 * Gathers the collaborators that device objects are made with and refuses to exist without the
 * shared ones. The constructor takes over the shared pointers, keeps plain addresses for what it
 * is handed by reference, and then tests the shared pointers for null. The accessors in the header
 * rely on that test: they dereference without checking.
 */
#include "Mac/Daemon/devices/DeviceObjectWiring.h"

#include <stdexcept>

#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/features/wheel/WheelServices.h"

// The extras go to the base first, then the members are filled, and the body runs last. The extras
// are not checked, so an empty maker map or an empty unit id generator is accepted.
DeviceObjectWiring::DeviceObjectWiring(QBSettingsManager& settings, std::shared_ptr<QBFeatureServices> featureServices,
                                       std::shared_ptr<QBDeviceAgentServices> agentServices,
                                       std::shared_ptr<QBForegroundApplicationDetector> foregroundApplications,
                                       std::shared_ptr<WheelServices> wheelServices,
                                       std::shared_ptr<QBPluginHost> pluginHost,
                                       std::shared_ptr<LiveDeviceObjects> liveObjects,
                                       const DeviceTaskRunner& taskRunner,
                                       const QBFeatureImplementationFactory& implementations,
                                       const QBGestureHandlerFactory& gestureHandlers, DeviceObjectExtras extras)
    : DeviceObjectExtras(std::move(extras)),
      settings_(&settings),
      featureServices_(std::move(featureServices)),
      agentServices_(std::move(agentServices)),
      foregroundApplications_(std::move(foregroundApplications)),
      wheelServices_(std::move(wheelServices)),
      pluginHost_(std::move(pluginHost)),
      liveObjects_(std::move(liveObjects)),
      taskRunner_(&taskRunner),
      implementations_(&implementations),
      gestureHandlers_(&gestureHandlers) {
  // The tests read the members, not the parameters: std::move has already emptied those. A throw
  // here destroys the members already built, which gives up their shares of the services.
  if (!featureServices_) throw std::invalid_argument("a device object's wiring needs feature services");
  if (!agentServices_) throw std::invalid_argument("a device object's wiring needs agent services");
  if (!foregroundApplications_)
    throw std::invalid_argument("a device object's wiring needs the watch of the application in front");
  if (!wheelServices_) throw std::invalid_argument("a device object's wiring needs wheel services");
  if (!pluginHost_) throw std::invalid_argument("a device object's wiring needs the plug-in host");
  // The first null found decides the message: with both the agent services and the plug-in host
  // null, only the agent services are named.
  if (!liveObjects_) throw std::invalid_argument("a device object's wiring needs its device manager's live objects");
}
