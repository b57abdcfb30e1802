#pragma once
// The library's configuration items, bus kinds, device kinds, link protocols and
// feature protocols, with their printed names; and how a Byte prints.

#include <cstdint>
#include <ostream>

namespace vurov {

using Byte = uint8_t;

enum class ConfigItem : int32_t {
  Bluetooth = 0, Ble = 1, BleMonitor = 2, Ravlo = 3, Unknown = 4, Tavrin = 5, Usb = 6,
  BleDisableCccd = 7, TavrinBrb = 8, GenericCache = 9, IgnoreVxr20Busy = 10,
  SystemCommandMutex = 11, ResetPolicy2 = 12,
};

enum class BusType : int32_t {
  USB = 0, Tavrin = 1, Bluetooth = 2, BLE = 3, Unknown = 4, Accessory = 5,
};

enum class DeviceType : int32_t {
  Keyboard = 1, Mouse = 2, Numpad = 3, Presenter = 4, SpeakerPhone = 5, Unknown = 6,
  RemoteControl = 7, Trackball = 8, Touchpad = 9, Tablet = 10, Gamepad = 11, Joystick = 12,
  IlluminationLight = 13,
};

enum class ProtocolType : int32_t {
  Bluetooth = 1, TwentySevenMhz = 2, Trennel = 3, Sominar = 4, DfuLite = 5, SominarLite = 6,
  SominarHighReportRate = 7, SominarGamepad = 8, Tessik = 9, Fennick = 10, TavrinV2 = 11,
  Vantrel1 = 12, Vantrel2 = 13, Vantrel2LLPM = 14, Vantrel2CA = 15, BleTorv = 16,
};

enum class FeatureProtocol : int32_t { Vxr10 = 1, Vxr20 = 2, Pellpp = 3 };

// Printed names; "Unknown" ("Unknown Feature Protocol") outside each table's range.
const char* config_item_name(const ConfigItem& item);
const char* bus_type_name(const BusType& type);
const char* device_type_name(const DeviceType& type);
const char* protocol_type_name(const ProtocolType& type);
const char* feature_protocol_name(const FeatureProtocol& protocol);

std::ostream& operator<<(std::ostream& os, ConfigItem item);
std::ostream& operator<<(std::ostream& os, BusType type);
std::ostream& operator<<(std::ostream& os, DeviceType type);
std::ostream& operator<<(std::ostream& os, ProtocolType type);
std::ostream& operator<<(std::ostream& os, FeatureProtocol protocol);
// A Byte prints as an unsigned decimal number, never as a character.
std::ostream& operator<<(std::ostream& os, Byte byte);

}  // namespace vurov
