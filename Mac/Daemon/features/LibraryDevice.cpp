/*
 * Answers questions about a device by casting the interface pointer to the library's own Device.
 * When that cast fails, the name, connection and bus type queries try the hardware link of a
 * receiver bus, and the test for a newer receiver asks the bus itself. The other queries go
 * straight to a neutral value: null, empty, 0 or false. A null device takes the same route,
 * because casting a null shared pointer yields null.
 */
#include "Mac/Daemon/features/LibraryDevice.h"

#include "CrossPlatform/vurov/Source/TavrinBus.h"
#include "Mac/Common/OtherAdditions/Trace.h"

namespace library_device {
namespace {
std::shared_ptr<vurov::Device> asLibrary(const std::shared_ptr<vurov::IDevice>& device) {
  return std::dynamic_pointer_cast<vurov::Device>(device);
}
// A receiver is the library's device object of its bus.
std::shared_ptr<vurov::IHardwareDevice> receiverLink(const std::shared_ptr<vurov::IDevice>& device) {
  auto bus = std::dynamic_pointer_cast<vurov::TavrinBus>(device);
  return bus ? bus->hardware_device() : nullptr;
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
  // The order matters only for the fallback: a device that is neither a library Device nor a bus
  // with a hardware link ends at the empty string.
  if (auto library = asLibrary(device)) return library->name();
  if (auto link = receiverLink(device)) return link->name();
  return {};
}

bool connected(const std::shared_ptr<vurov::IDevice>& device) {
  if (auto library = asLibrary(device)) return library->connected();
  if (auto link = receiverLink(device)) return link->connected();
  return false;
}

vurov::BusType busType(const std::shared_ptr<vurov::IDevice>& device) {
  if (auto library = asLibrary(device)) return library->bus_type();
  if (auto link = receiverLink(device)) return link->bus_type();
  return vurov::BusType::Unknown;
}

std::shared_ptr<vurov::IReceiver> receiver(const std::shared_ptr<vurov::IDevice>& device) {
  auto library = asLibrary(device);
  return library ? library->receiver() : nullptr;
}

void askLinkStateAgain(const std::shared_ptr<vurov::IDevice>& device) {
  auto library = asLibrary(device);
  if (!library) return;
  // The receiver is found on the device's job queue; the request leaves from there.
  auto found = library->receiver_async();
  found.on(vurov::immediate());
  found
      .then(
          [](vurov::future<std::shared_ptr<vurov::IReceiver>>& receiver) {
            try {
              // A device without a receiver yields null here and nothing is sent. A failed lookup
              // surfaces as an exception from get(); it is traced and goes no further, as no
              // caller waits for the result.
              if (auto paired = receiver.get()) paired->report_connections_again();
            } catch (const std::exception& error) {
              corv::trace("LibraryDevice", 1, "-- the link state of a device was not asked again: %s", error.what());
            }
          },
          "askLinkStateAgain")
      .ignore();
}

std::uint64_t linkChangesTold(const std::shared_ptr<vurov::IDevice>& device) {
  // A result of 0 can mean either no changes so far or a device that is not a library Device.
  auto library = asLibrary(device);
  return library ? library->link_changes_told() : 0;
}

bool isBleTorvReceiver(const std::shared_ptr<vurov::IDevice>& device) {
  if (auto library = asLibrary(device)) return library->is_ble_torv_receiver();
  if (auto bus = std::dynamic_pointer_cast<vurov::TavrinBus>(device)) return bus->is_ble_torv_receiver();
  return false;
}

bool isBleTorvDevice(const std::shared_ptr<vurov::IDevice>& device) {
  auto library = asLibrary(device);
  return library && library->is_ble_torv_device();
}

unsigned activity(const std::shared_ptr<vurov::IDevice>& device) {
  auto library = asLibrary(device);
  return library ? library->activity() : 0;
}

bool isReceiver(const std::shared_ptr<vurov::IDevice>& device) {
  // The null test must come first: busType() accepts null, but pid() below dereferences the
  // pointer. The bus is tested before the product id, so 0xC52B on any bus other than USB gives
  // false, while on USB it gives true without asking isBleTorvReceiver().
  if (!device || busType(device) != vurov::BusType::USB) return false;
  return device->pid() == 0xC52B || isBleTorvReceiver(device);
}

}  // namespace library_device
