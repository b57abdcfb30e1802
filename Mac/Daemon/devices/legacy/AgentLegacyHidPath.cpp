#include "Mac/Daemon/devices/legacy/AgentLegacyHidPath.h"

#include <unistd.h>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"
#include "Mac/Driver/SimulatedHidRegistry.h"
#include "Mac/Driver/UdevHidRegistry.h"
#include "Platform/hid/DriverHostFolder.h"

namespace {
constexpr uint32_t kEveryProduct = 0xFFFF;
}

AgentLegacyHidPath::Backends AgentLegacyHidPath::linuxBackends(runloop::RunLoop& loop, uint32_t vendorId,
                                                               std::string socketFolder) {
  Backends backends;
  backends.hidRegistry = std::make_unique<driverclient::UdevHidRegistry>(loop, vendorId);
  driverclient::SocketEventService::Options options;
  options.driverHostUid = hid::driverHostUid().value_or(static_cast<uid_t>(-1));
  backends.eventServices =
      std::make_unique<driverclient::SocketEventServiceDirectory>(loop, std::move(socketFolder), options);
  return backends;
}

AgentLegacyHidPath::Backends AgentLegacyHidPath::simulatedBackends(runloop::RunLoop& loop, uint32_t vendorId,
                                                                   const std::string& folder,
                                                                   hid::SimulatedBackend& devices) {
  Backends backends;
  backends.hidRegistry = std::make_unique<driverclient::SimulatedHidRegistry>(loop, vendorId, devices);
  driverclient::SocketEventService::Options options;
  options.driverHostUid = ::getuid();  // the simulated mode's host runs as this user
  backends.eventServices =
      std::make_unique<driverclient::SocketEventServiceDirectory>(loop, folder + "/driver", options);
  return backends;
}

AgentLegacyHidPath::AgentLegacyHidPath(LegacyContext context, Backends backends)
    : context_(std::move(context)),
      backends_(std::move(backends)),
      registry_(context_, *backends_.hidRegistry, *backends_.eventServices) {
  context_.capsLockStates = &capsLock_;
  context_.batteryStates = &battery_;
  context_.legacyDevices = [this] { return registry_.hidDevices(); };
  if (!context_.completeDeviceConfiguration)
    context_.completeDeviceConfiguration = [this](YMLegacyHIDDevice& device) { completeDeviceConfiguration(device); };
  context_.updateByHidObserver = [this, update = std::move(context_.updateByHidObserver)] {
    if (update) update();
    configureNewDevices();
  };
}

AgentLegacyHidPath::~AgentLegacyHidPath() {
  observer_.stop();
  registry_.removeHIDNubs();
}

void AgentLegacyHidPath::reconfigure(uint32_t productId) {
  for (YMLegacyHIDDevice* device : registry_.hidDevices())
    if (productId == kEveryProduct || device->productId() == productId) configure(*device);
}

std::optional<std::vector<AgentLegacyHidPath::ServedDevice>> AgentLegacyHidPath::servedDevices() {
  std::vector<ServedDevice> served;
  for (YMLegacyHIDDevice* device : registry_.hidDevices()) served.push_back({device->productId(), device->deviceAddress()});
  return served;
}

void AgentLegacyHidPath::configure(YMLegacyHIDDevice& device) {
  if (device.isReadyVextor200())
    context_.completeDeviceConfiguration(device);
  else
    device.enableVextor200Support(true);  // configured when the discovery ends
}

void AgentLegacyHidPath::configureNewDevices() {
  for (YMLegacyHIDDevice* device : registry_.hidDevices())
    if (device->numofSupportedFeatures() == 0) configure(*device);
}

void AgentLegacyHidPath::completeDeviceConfiguration(YMLegacyHIDDevice& device) {
  const auto settings = context_.deviceSettings ? context_.deviceSettings(device.productId()) : std::nullopt;
  if (!settings || !context_.globalSettings) {
    corv::trace("Application", 2, "[completeDeviceConfiguration] no settings for PID 0x%08x", device.productId());
    return;
  }
  device.setupDevice(context_.globalSettings(), *settings);
}
