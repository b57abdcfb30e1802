#pragma once
// Which filter driver a hidraw node gets: the maker's legacy Bluetooth devices by product
// id (the Bluetooth driver base's matching table); nothing for other buses, other vendors,
// other products and the host's own clones.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver__Common.h"
#include "CorvBrivelDriver/host/HidNode.h"

namespace driverhost {

enum class BluetoothDriver { LegacyTrackpadA, LegacyTouchMouseB, LegacyMouseB, LegacyKeyboardA, LegacyKeyboardC };

struct BluetoothDriverRow {
  uint16_t productId;
  BluetoothDriver driver;
  std::string_view name;  // the class name, the first part of the socket's name
};

// The matching table, one row per product id.
const std::initializer_list<BluetoothDriverRow>& bluetoothDriverTable();

// The row that drives `node`, or nullopt.
std::optional<BluetoothDriverRow> chooseDriver(const HidNode& node, uint16_t vendorId);

std::unique_ptr<corvdrv::CorvaneQBBTHIDDriver__Common> makeBluetoothDriver(BluetoothDriver driver,
                                                                           corvdrv::BluetoothDriverPorts ports);

}  // namespace driverhost
