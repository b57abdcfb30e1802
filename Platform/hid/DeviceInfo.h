#pragma once
// What the HID layer knows about one HID device (one hidraw node, or one simulated
// device), under the property keys the device library reads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hid {

struct UsagePair {
  uint32_t usagePage = 0;
  uint32_t usage = 0;
  bool operator==(const UsagePair&) const = default;
};

// Transport texts.
inline constexpr std::string_view kTransportUsb = "USB";
inline constexpr std::string_view kTransportBluetooth = "Bluetooth";
inline constexpr std::string_view kTransportBle = "BluetoothLowEnergy";
// The other spelling a Bluetooth Low Energy device may present.
inline constexpr std::string_view kTransportBleSpaced = "Bluetooth Low Energy";

// Property keys.
inline constexpr std::string_view kKeyVendorId = "VendorID";
inline constexpr std::string_view kKeyProductId = "ProductID";
inline constexpr std::string_view kKeyTransport = "Transport";
inline constexpr std::string_view kKeyProduct = "Product";
inline constexpr std::string_view kKeySerialNumber = "SerialNumber";
inline constexpr std::string_view kKeyDeviceAddress = "DeviceAddress";
inline constexpr std::string_view kKeyUsagePairs = "DeviceUsagePairs";
inline constexpr std::string_view kKeyPrimaryUsagePage = "PrimaryUsagePage";
inline constexpr std::string_view kKeyPrimaryUsage = "PrimaryUsage";
inline constexpr std::string_view kKeyMaxInputReportSize = "MaxInputReportSize";
inline constexpr std::string_view kKeyMaxOutputReportSize = "MaxOutputReportSize";
inline constexpr std::string_view kKeyMaxFeatureReportSize = "MaxFeatureReportSize";
inline constexpr std::string_view kKeyLocationId = "LocationID";
inline constexpr std::string_view kKeyPhysicalDeviceUniqueId = "PhysicalDeviceUniqueID";

struct DeviceInfo {
  // Identity: the stable sysfs path of the HID device (hidraw's "hid" parent), or the
  // path a simulated device was given. Never /dev/hidrawN.
  std::string path;
  // The node to open (/dev/hidrawN); empty for simulated devices.
  std::string devnode;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::string transport;      // kTransport*, or empty when the bus is none of them
  std::string product;        // HID_NAME
  std::string serialNumber;   // HID_UNIQ of a USB device
  std::string deviceAddress;  // HID_UNIQ of a Bluetooth device, "AA:BB:CC:DD:EE:FF"
  // The hid id of the real node a driver host's clone stands in for (CloneRule.h); empty for
  // every other node.
  std::string clonedHidId;
  std::vector<UsagePair> usagePairs;  // top-level collections, in descriptor order
  uint32_t maxInputReportSize = 0;    // bytes, report id included when numbered
  uint32_t maxOutputReportSize = 0;
  uint32_t maxFeatureReportSize = 0;

  bool operator==(const DeviceInfo&) const = default;
};

// A property value: a number, a text or the usage-pair list; monostate when absent.
using PropertyValue = std::variant<std::monostate, int64_t, std::string, std::vector<UsagePair>>;

// The property under `key`. Empty texts and the vendor-defined absent values
// (a zero size, no usage pairs) read as absent, as the device layer expects.
PropertyValue deviceProperty(const DeviceInfo& info, std::string_view key);

// Upper-case, colon-separated form of a Bluetooth address ("aa-bb-..." and
// "aabbccddeeff" are accepted); nullopt when the text is not six octets.
std::optional<std::string> normalizeBluetoothAddress(std::string_view text);

}  // namespace hid
