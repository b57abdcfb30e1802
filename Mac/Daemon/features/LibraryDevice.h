#pragma once
// What the agent asks of a device-library device beyond its interface (IDevice): the
// waiting attribute queries of the library's device object. A device of another kind (a
// test's own) answers the neutral value of each query.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/IReceiver.h"
#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace library_device {

std::shared_ptr<vurov::IFeature> featureById(const std::shared_ptr<vurov::IDevice>& device, unsigned featureId);
std::vector<std::shared_ptr<vurov::IFeature>> features(const std::shared_ptr<vurov::IDevice>& device);
std::string name(const std::shared_ptr<vurov::IDevice>& device);
bool connected(const std::shared_ptr<vurov::IDevice>& device);
vurov::BusType busType(const std::shared_ptr<vurov::IDevice>& device);
std::shared_ptr<vurov::IReceiver> receiver(const std::shared_ptr<vurov::IDevice>& device);
// Asks for the device's link state once more, without waiting: a device behind a receiver
// has the receiver report its paired devices' links again (the answers arrive as the
// library's connection events). A device on a link of its own has nothing to ask: its link
// is its node's.
void askLinkStateAgain(const std::shared_ptr<vurov::IDevice>& device);
// The link changes the device's own notices told (none for a device of no receiver).
std::uint64_t linkChangesTold(const std::shared_ptr<vurov::IDevice>& device);
bool isBleTorvReceiver(const std::shared_ptr<vurov::IDevice>& device);
bool isBleTorvDevice(const std::shared_ptr<vurov::IDevice>& device);
unsigned activity(const std::shared_ptr<vurov::IDevice>& device);
// A receiver the agent hands to the application instead of making a device object: bus
// USB and product id 0xC52B or a receiver of the newer family.
bool isReceiver(const std::shared_ptr<vurov::IDevice>& device);

// The feature with T's id as T (the library's typed lookup); null when the device lacks it.
template <class T>
std::shared_ptr<T> feature(const std::shared_ptr<vurov::IDevice>& device);

}  // namespace library_device

#include "CrossPlatform/vurov/Source/Device.h"

template <class T>
std::shared_ptr<T> library_device::feature(const std::shared_ptr<vurov::IDevice>& device) {
  auto library = std::dynamic_pointer_cast<vurov::Device>(device);
  if (!library) return nullptr;
  return vurov::feature<T>(*library);
}
