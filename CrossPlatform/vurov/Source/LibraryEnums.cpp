/*
 * Maps enum values to fixed names through one table per enum, each in the order of its
 * enumerators. A name function hands its table to lookup() with the number of the enum's first
 * enumerator, and the enum's stream operator prints what the name function returns. The names are
 * string literals, so the returned pointers stay valid for the whole run. A new enumerator needs
 * its name at the matching place in the table.
 */
#include "CrossPlatform/vurov/Source/LibraryEnums.h"

#include <iterator>

namespace vurov {
namespace {

constexpr const char* kConfigItemNames[] = {
    "Bluetooth", "Ble", "BleMonitor", "Ravlo", "Unknown", "Tavrin", "Usb", "BleDisableCccd",
    "TavrinBrb", "GenericCache", "IgnoreVxr20Busy", "SystemCommandMutex", "ResetPolicy2",
};
constexpr const char* kBusTypeNames[] = {"USB", "Tavrin", "Bluetooth", "BLE", "Unknown", "Accessory"};
// DeviceType starts at 1, so entry 0 belongs to Keyboard; device_type_name() passes 1 as `first`
// to make up for it.
constexpr const char* kDeviceTypeNames[] = {
    "Keyboard", "Mouse",   "Numpad",  "Presenter", "SpeakerPhone", "Unknown",          "RemoteControl",
    "Trackball", "Touchpad", "Tablet", "Gamepad",  "Joystick",     "IlluminationLight",
};
constexpr const char* kProtocolTypeNames[] = {
    "Bluetooth", "TwentySevenMhz", "Trennel",  "Sominar",  "DfuLite",  "SominarLite",
    "SominarHighReportRate", "SominarGamepad", "Tessik", "Fennick", "TavrinV2", "Vantrel1",
    "Vantrel2",  "Vantrel2LLPM",   "Vantrel2CA", "BleTorv",
};
constexpr const char* kFeatureProtocolNames[] = {"Vextor 1.0", "Vextor 2.0", "Pellar++"};

// Looks up `value - first` in the table; values are read as signed.
template <class Enum, size_t N>
const char* lookup(Enum value, const char* const (&table)[N], int32_t first, const char* otherwise) {
  // Widened to 64 bits before the subtraction, so that the lowest int32_t value cannot overflow.
  // DeviceType::Mouse (2) with `first` 1 gives index 1, "Mouse"; the value 0 gives -1 and so
  // `otherwise`.
  int64_t index = static_cast<int64_t>(static_cast<int32_t>(value)) - first;
  if (index < 0 || index >= static_cast<int64_t>(N)) return otherwise;
  return table[index];
}

}  // namespace

const char* config_item_name(const ConfigItem& item) {
  return lookup(item, kConfigItemNames, 0, "Unknown");
}
const char* bus_type_name(const BusType& type) { return lookup(type, kBusTypeNames, 0, "Unknown"); }
const char* device_type_name(const DeviceType& type) {
  return lookup(type, kDeviceTypeNames, 1, "Unknown");
}
const char* protocol_type_name(const ProtocolType& type) {
  return lookup(type, kProtocolTypeNames, 1, "Unknown");
}
const char* feature_protocol_name(const FeatureProtocol& protocol) {
  return lookup(protocol, kFeatureProtocolNames, 1, "Unknown Feature Protocol");
}

std::ostream& operator<<(std::ostream& os, ConfigItem item) { return os << config_item_name(item); }
std::ostream& operator<<(std::ostream& os, BusType type) { return os << bus_type_name(type); }
std::ostream& operator<<(std::ostream& os, DeviceType type) { return os << device_type_name(type); }
std::ostream& operator<<(std::ostream& os, ProtocolType type) { return os << protocol_type_name(type); }
std::ostream& operator<<(std::ostream& os, FeatureProtocol protocol) {
  return os << feature_protocol_name(protocol);
}
// The cast selects the stream's number output: Byte 65 prints as 65, not as A.
std::ostream& operator<<(std::ostream& os, Byte byte) { return os << static_cast<unsigned>(byte); }

}  // namespace vurov
