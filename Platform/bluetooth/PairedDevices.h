#pragma once
// The Bluetooth devices the system has paired, with their connection state and the
// ids of their Device ID record, and notice of their changes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bluetooth {

struct DeviceIds {
  std::string source;  // "usb" or "bluetooth": who assigned the vendor id
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t version = 0;
  bool operator==(const DeviceIds&) const = default;
};

// "usb:v2B89pB023d0001" or "bluetooth:v000Fp1200d1436"; nullopt for anything else.
std::optional<DeviceIds> parseModalias(std::string_view modalias);

struct PairedDevice {
  std::string address;  // upper case, colon-separated
  std::string name;
  bool paired = false;
  bool connected = false;
  bool lowEnergy = false;  // the device's bearer is Bluetooth Low Energy
  std::optional<DeviceIds> ids;
  bool operator==(const PairedDevice&) const = default;
};

class PairedDevices {
 public:
  struct Listener {
    // A device's state changed (pairing, connection, ids), or a device appeared.
    std::function<void(const PairedDevice&)> changed;
    // A device is gone from the system's list (its pairing was removed).
    std::function<void(const std::string& address)> removed;
  };

  virtual ~PairedDevices() = default;

  // The devices the system has paired now, in a stable order.
  virtual std::vector<PairedDevice> pairedDevices() = 0;
  // Whether the system lists the address as paired (address in any case and
  // separator is accepted).
  virtual bool isPaired(std::string_view address) = 0;
  // The paired device with this address (any case and separator), if the system lists it.
  virtual std::optional<PairedDevice> find(std::string_view address);
  virtual void setListener(Listener listener) = 0;
};

}  // namespace bluetooth
