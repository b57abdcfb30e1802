#pragma once
// The uevent text of a HID device (the "hid" parent of a hidraw node): its bus,
// vendor and product ids, name, unique id and physical location.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hid {

// Bus numbers of HID_ID (linux/input.h).
inline constexpr uint16_t kBusUsb = 0x0003;
inline constexpr uint16_t kBusBluetooth = 0x0005;

struct HidUevent {
  uint16_t bus = 0;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::string name;  // HID_NAME
  std::string uniq;  // HID_UNIQ: serial number (USB) or device address (Bluetooth)
  std::string phys;  // HID_PHYS
};

// Parses "KEY=VALUE" lines. Needs a well-formed HID_ID ("BBBB:VVVVVVVV:PPPPPPPP", hex,
// ids within 16 bits); on failure returns nullopt and, when given, sets *error.
std::optional<HidUevent> parseHidUevent(std::string_view text, std::string* error = nullptr);

// True when the sysfs path lies below the uhid device, as the HID devices that BlueZ
// creates for HID-over-GATT peripherals do.
bool isUhidPath(std::string_view syspath);

// The transport text of a bus: USB; Bluetooth Low Energy for a Bluetooth bus served
// through uhid (HID over GATT), else Bluetooth; empty for any other bus.
std::string transportForBus(uint16_t bus, bool viaUhid);

}  // namespace hid
