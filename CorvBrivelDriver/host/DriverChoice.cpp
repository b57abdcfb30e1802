#include "CorvBrivelDriver/host/DriverChoice.h"

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyKeyboard.h"
#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyMouseB.h"
#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyTouchMouseB.h"
#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyTrackpadA.h"

namespace driverhost {

const std::initializer_list<BluetoothDriverRow>& bluetoothDriverTable() {
  static const std::initializer_list<BluetoothDriverRow> table = {
      {0xB00C, BluetoothDriver::LegacyTrackpadA, "CorvaneQBBTHIDDriver_LegacyTrackpadA"},
      {0xB00D, BluetoothDriver::LegacyTouchMouseB, "CorvaneQBBTHIDDriver_LegacyTouchMouseB"},
      {0xB010, BluetoothDriver::LegacyMouseB, "CorvaneQBBTHIDDriver_LegacyMouseB"},
      {0xB011, BluetoothDriver::LegacyMouseB, "CorvaneQBBTHIDDriver_LegacyMouseB"},
      {0xB316, BluetoothDriver::LegacyKeyboardA, "CorvaneQBBTHIDDriver_LegacyKeyboardA"},
      {0xB318, BluetoothDriver::LegacyKeyboardA, "CorvaneQBBTHIDDriver_LegacyKeyboardA"},
      {0xB317, BluetoothDriver::LegacyKeyboardC, "CorvaneQBBTHIDDriver_LegacyKeyboardC"},
  };
  return table;
}

std::optional<BluetoothDriverRow> chooseDriver(const HidNode& node, uint16_t vendorId) {
  if (node.isClone() || node.isVirtual() ||
      node.identity.bus != kBusBluetooth || node.identity.vendorId != vendorId) return std::nullopt;
  for (const auto& row : bluetoothDriverTable())
    if (row.productId == node.identity.productId) return row;
  return std::nullopt;
}

std::unique_ptr<corvdrv::CorvaneQBBTHIDDriver__Common> makeBluetoothDriver(BluetoothDriver driver,
                                                                           corvdrv::BluetoothDriverPorts ports) {
  using namespace corvdrv;
  switch (driver) {
    case BluetoothDriver::LegacyTrackpadA: return std::make_unique<CorvaneQBBTHIDDriver_LegacyTrackpadA>(ports);
    case BluetoothDriver::LegacyTouchMouseB: return std::make_unique<CorvaneQBBTHIDDriver_LegacyTouchMouseB>(ports);
    case BluetoothDriver::LegacyMouseB: return std::make_unique<CorvaneQBBTHIDDriver_LegacyMouseB>(ports);
    case BluetoothDriver::LegacyKeyboardA: return std::make_unique<CorvaneQBBTHIDDriver_LegacyKeyboardA>(ports);
    case BluetoothDriver::LegacyKeyboardC: return std::make_unique<CorvaneQBBTHIDDriver_LegacyKeyboardC>(ports);
  }
  return nullptr;
}

}  // namespace driverhost
