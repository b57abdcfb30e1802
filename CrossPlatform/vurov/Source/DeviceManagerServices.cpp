/*
 * Supplies the default factories through which the device manager makes its busses, devices and
 * timer. The manager calls them when it connects and when a device arrives, so a different set can
 * replace the concrete classes without changes to it.
 */
#include "CrossPlatform/vurov/Source/DeviceManagerServices.h"

#include "CrossPlatform/vurov/Source/CombinerBus.h"
#include "CrossPlatform/vurov/Source/Configuration.h"
#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "CrossPlatform/vurov/Source/PairingBus.h"
#include "CrossPlatform/vurov/Source/TavrinBus.h"

namespace vurov {

DeviceManagerServices DeviceManagerServices::defaults(hid::Backend& hidBackend) {
  DeviceManagerServices services;
  // The backend is captured by reference, so it must outlive every copy of this factory.
  services.createHidBus = [&hidBackend](std::shared_ptr<IDeviceManager> manager) {
    return HidBus::Create(std::move(manager), hidBackend);
  };
  services.createDevice = [](std::shared_ptr<IDeviceManager> manager, std::shared_ptr<IHardwareDevice> hwdev,
                             std::shared_ptr<Configuration>) -> std::shared_ptr<IDevice> {
    // Read before the call below, because manager is moved from in the same argument list.
    const uint32_t swid = manager->swid();
    return Device::CreateDevice(std::move(manager), std::move(hwdev), swid);
  };
  services.createTavrinBus = [](std::shared_ptr<IDeviceManager> manager, std::shared_ptr<IHardwareDevice> hwdev,
                                int slots, std::shared_ptr<Configuration>) -> std::shared_ptr<IDevice> {
    const uint32_t swid = manager->swid();
    return TavrinBus::CreateTavrinBus(std::move(manager), std::move(hwdev), slots, swid);
  };
  // This platform's HID bus reports no pieces and hides no pairing; a HID bus made in
  // place of it may.
  services.createCombinerBus = [](std::shared_ptr<IDeviceManager> manager,
                                  std::shared_ptr<IHardwareBus> bus) -> std::shared_ptr<IHardwareBus> {
    // The filter takes over the reference to the bus it wraps, and the manager then works with the
    // filter in its place.
    return std::make_shared<CombinerBus>(std::move(manager), std::move(bus));
  };
  services.createPairingBus = [](std::shared_ptr<IDeviceManager> manager,
                                 std::shared_ptr<IHardwareBus> bus) -> std::shared_ptr<IHardwareBus> {
    return std::make_shared<PairingBus>(std::move(manager), std::move(bus));
  };
  services.createTimer = [](int32_t id) { return ITimer::create(id); };
  return services;
}

}  // namespace vurov
