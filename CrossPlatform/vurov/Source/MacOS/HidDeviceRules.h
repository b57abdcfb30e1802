#pragma once
// Rules the HID bus and the HID device apply to a HID device's properties: what the
// bus matches, which devices it refuses while Bluetooth support is off, whether a
// device is a Bluetooth device and on which bus type it sits.

#include <cstdint>
#include <map>
#include <string_view>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"
#include "CrossPlatform/vurov/Source/MacOS/ReportFormat.h"
#include "Platform/hid/DeviceMatching.h"

namespace vurov {

// "Bluetooth", "BluetoothLowEnergy" or "Bluetooth Low Energy".
bool isBluetoothTransport(std::string_view transport);
bool isBleTransport(std::string_view transport);
// The maker's Bluetooth product ids: 0xBxxx.
inline bool isBluetoothProductId(int32_t pid) { return (pid & 0xF000) == 0xB000; }

// The bus's matching: the maker's vendor id with usage pairs (0xFF00, 2), (0xFF43, any)
// and each Pellar collection, in ascending product id.
hid::DeviceMatching createMatching(uint16_t vendorId, const std::map<int32_t, PellarCollection>& pellar);

enum class BluetoothRefusal { Accept, ByTransport, ByProductId };
// The test applied while Bluetooth support is off: a Bluetooth transport is refused;
// without a transport, a 0xBxxx product id is.
BluetoothRefusal bluetoothRefusal(std::string_view transport, int32_t productId);

// The bus type of a HID device known by its transport and product id.
BusType busTypeFromTransport(std::string_view transport, int32_t productId);

}  // namespace vurov
