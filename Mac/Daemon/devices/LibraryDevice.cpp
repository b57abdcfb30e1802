/*
 * Answers questions about a device known only by its interface, by casting it to the library's
 * concrete class and asking that. A null device, or one of another class, gets a neutral answer
 * (null, empty, false, zero or Unknown) instead of an error, so callers need no cast or null check
 * of their own. No state is kept between calls.
 */
#include "Mac/Daemon/devices/LibraryDevice.h"

namespace library_device {
namespace {
std::shared_ptr<vurov::Device> asLibrary(const std::shared_ptr<vurov::IDevice>& device) {
  // The cast pointer shares ownership, so the device stays alive while the caller's local copy
  // exists.
  return std::dynamic_pointer_cast<vurov::Device>(device);
}
}  // namespace

std::shared_ptr<vurov::IFeature> featureById(const std::shared_ptr<vurov::IDevice>& device, unsigned featureId) {
  auto library = asLibrary(device);
  return library ? library->feature_by_id(featureId) : nullptr;
}

std::vector<std::shared_ptr<vurov::IFeature>> features(const std::shared_ptr<vurov::IDevice>& device) {
  auto library = asLibrary(device);
  return library ? library->features() : std::vector<std::shared_ptr<vurov::IFeature>>{};
}

std::string name(const std::shared_ptr<vurov::IDevice>& device) {
  auto library = asLibrary(device);
  return library ? library->name() : std::string();
}

// False also covers a device that is not the library's class, so it does not prove a lost
// connection.
bool connected(const std::shared_ptr<vurov::IDevice>& device) {
  auto library = asLibrary(device);
  return library && library->connected();
}

vurov::BusType busType(const std::shared_ptr<vurov::IDevice>& device) {
  auto library = asLibrary(device);
  return library ? library->bus_type() : vurov::BusType::Unknown;
}

std::shared_ptr<vurov::IReceiver> receiver(const std::shared_ptr<vurov::IDevice>& device) {
  auto library = asLibrary(device);
  return library ? library->receiver() : nullptr;
}

bool isBleTorvReceiver(const std::shared_ptr<vurov::IDevice>& device) {
  auto library = asLibrary(device);
  return library && library->is_ble_torv_receiver();
}

bool isBleTorvDevice(const std::shared_ptr<vurov::IDevice>& device) {
  auto library = asLibrary(device);
  return library && library->is_ble_torv_device();
}

// Zero may also mean that there was no library device to ask.
unsigned activity(const std::shared_ptr<vurov::IDevice>& device) {
  auto library = asLibrary(device);
  return library ? library->activity() : 0;
}

bool isReceiver(const std::shared_ptr<vurov::IDevice>& device) {
  // A device of another class has bus type Unknown and stops here, before its product id is read.
  if (!device || busType(device) != vurov::BusType::USB) return false;
  // On USB, product id 0xC52B is enough by itself; with any other id the library's own receiver
  // test decides.
  return device->pid() == 0xC52B || isBleTorvReceiver(device);
}

}  // namespace library_device
