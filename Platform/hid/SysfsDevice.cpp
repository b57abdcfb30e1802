/*
 * Turns what sysfs shows of a hidraw node into a DeviceInfo. hidParentOfHidrawSyspath works on the
 * text of the path alone and yields the parent, which deviceInfoFromSysfs then takes as the
 * device's path. The uevent is parsed before the report descriptor, so when both are malformed the
 * error names the uevent. Nothing partly filled is handed out: either both texts parse or the
 * result is nullopt.
 */
#include "Platform/hid/SysfsDevice.h"

#include "Platform/hid/CloneRule.h"
#include "Platform/hid/ReportDescriptor.h"
#include "Platform/hid/Uevent.h"

namespace hid {

std::optional<std::string> hidParentOfHidrawSyspath(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  auto last = path.rfind('/');
  if (last == std::string_view::npos) return std::nullopt;
  std::string_view node = path.substr(last + 1);
  // At least one digit must follow the six letters: "hidraw" alone is refused here, and "hidraw3a"
  // by the loop below.
  if (node.size() <= 6 || node.substr(0, 6) != "hidraw") return std::nullopt;
  for (char c : node.substr(6))
    if (c < '0' || c > '9') return std::nullopt;
  std::string_view rest = path.substr(0, last);
  constexpr std::string_view kClassDir = "/hidraw";
  // The comparison is <= so that something remains in front of the suffix: "/hidraw/hidraw3"
  // leaves just "/hidraw" and gives nullopt, not an empty parent.
  if (rest.size() <= kClassDir.size() || rest.substr(rest.size() - kClassDir.size()) != kClassDir) return std::nullopt;
  rest.remove_suffix(kClassDir.size());
  return std::string(rest);
}

std::optional<DeviceInfo> deviceInfoFromSysfs(std::string_view parent, std::string_view devnode,
                                              std::string_view ueventText,
                                              std::span<const uint8_t> reportDescriptor, std::string* error) {
  std::string why;
  auto uevent = parseHidUevent(ueventText, &why);
  if (!uevent) {
    if (error) *error = "uevent: " + why;
    return std::nullopt;
  }
  auto descriptor = parseReportDescriptor(reportDescriptor, &why);
  if (!descriptor) {
    if (error) *error = "report descriptor: " + why;
    return std::nullopt;
  }
  DeviceInfo info;
  info.path = parent;
  info.devnode = devnode;
  info.vendorId = uevent->vendorId;
  info.productId = uevent->productId;
  // A driver host's clone is a uhid node standing in for a classic Bluetooth device.
  const auto cloned = clonedHidId(uevent->phys);
  // A clone lies below uhid too, so the path alone would make it Low Energy. Passing false for it
  // yields classic Bluetooth.
  info.transport = transportForBus(uevent->bus, isUhidPath(parent) && !cloned);
  if (cloned) info.clonedHidId = *cloned;
  info.product = uevent->name;
  if (uevent->bus == kBusBluetooth) {
    // A Bluetooth device's unique id is its address; keep it only when it is one.
    if (auto address = normalizeBluetoothAddress(uevent->uniq)) info.deviceAddress = *address;
  } else {
    info.serialNumber = uevent->uniq;
  }
  info.usagePairs = descriptor->topLevelUsages;
  info.maxInputReportSize = descriptor->maxInputReportSize;
  info.maxOutputReportSize = descriptor->maxOutputReportSize;
  info.maxFeatureReportSize = descriptor->maxFeatureReportSize;
  return info;
}

}  // namespace hid
