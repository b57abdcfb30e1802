/*
 * Classifies HID devices by exact, case-sensitive comparison of their transport string, and looks
 * at the product id only where the transport is empty.
 */
#include "CrossPlatform/vurov/Source/MacOS/HidDeviceRules.h"

namespace vurov {

bool isBleTransport(std::string_view t) { return t == "BluetoothLowEnergy" || t == "Bluetooth Low Energy"; }

bool isBluetoothTransport(std::string_view t) { return t == "Bluetooth" || isBleTransport(t); }

hid::DeviceMatching createMatching(uint16_t vendorId, const std::map<int32_t, PellarCollection>& pellar) {
  hid::DeviceMatching m{vendorId, {{0xFF00, 2}, {0xFF43, 0}}};
  for (const auto& [pid, collection] : pellar) m.usagePairs.push_back({collection.usagePage, collection.usage});
  return m;
}

BluetoothRefusal bluetoothRefusal(std::string_view transport, int32_t productId) {
  if (isBluetoothTransport(transport)) return BluetoothRefusal::ByTransport;
  // With an empty transport the id 0xB023 is refused, as 0xB023 & 0xF000 is 0xB000; with "USB" the
  // same id is accepted.
  if (transport.empty() && isBluetoothProductId(productId)) return BluetoothRefusal::ByProductId;
  return BluetoothRefusal::Accept;
}

BusType busTypeFromTransport(std::string_view transport, int32_t productId) {
  if (transport == "Bluetooth") return BusType::Bluetooth;
  if (isBleTransport(transport)) return BusType::BLE;
  if (transport.empty()) return isBluetoothProductId(productId) ? BusType::Bluetooth : BusType::USB;
  // A transport that is neither empty nor one of the Bluetooth names counts as USB.
  return BusType::USB;
}

}  // namespace vurov
