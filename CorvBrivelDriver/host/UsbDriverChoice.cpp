/*
 * One name table serves both directions: settings are parsed into rows through it, and drivers are
 * named from it. The rows are later matched against a node's product id.
 */
#include "CorvBrivelDriver/host/UsbDriverChoice.h"

#include <charconv>
#include <string>

namespace driverhost {

namespace {

struct NamedDriver {
  UsbDriver driver;
  std::string_view name;
};

// A driver without an entry here gets an empty name and cannot be chosen by a setting.
constexpr NamedDriver kNames[] = {
    {UsbDriver::TavrinReceiver, "CorvTavrinUSBDevice"},
    {UsbDriver::LegacyMouseC, "CorvUSBHIDDriver_LegacyMouseC"},
    {UsbDriver::LegacyMouseD, "CorvUSBHIDDriver_LegacyMouseD"},
    {UsbDriver::LegacyTrackballA, "CorvUSBHIDDriver_LegacyTrackballA"},
};

}  // namespace

std::string_view usbDriverName(UsbDriver driver) {
  for (const auto& n : kNames)
    if (n.driver == driver) return n.name;
  return {};
}

std::optional<UsbDriverRow> parseUsbDriverSetting(std::string_view setting) {
  const auto colon = setting.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view name = setting.substr(0, colon);
  std::string_view id = setting.substr(colon + 1);
  if (id.starts_with("0x") || id.starts_with("0X")) id.remove_prefix(2);
  unsigned value = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value, 16);
  // from_chars stops at the first character that is not hex, so "12G4" is caught by the end check;
  // "10000" parses but exceeds 16 bits.
  if (id.empty() || error != std::errc() || end != id.data() + id.size() || value > 0xFFFF) return std::nullopt;
  for (const auto& n : kNames)
    if (n.name == name) return UsbDriverRow{static_cast<uint16_t>(value), n.driver};
  return std::nullopt;
}

std::optional<UsbDriverRow> chooseUsbDriver(const HidNode& node, uint16_t vendorId,
                                            const std::vector<UsbDriverRow>& table) {
  // Virtual devices carry the driven device's bus and ids, so the ids alone would match them too.
  if (node.isClone() || node.isVirtual() ||
      node.identity.bus != kBusUsb || node.identity.vendorId != vendorId) return std::nullopt;
  // With duplicate product ids the earlier row wins.
  for (const auto& row : table)
    if (row.productId == node.identity.productId) return row;
  return std::nullopt;
}

}  // namespace driverhost
