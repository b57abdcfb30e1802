/*
 * Reads a device's uevent text line by line and turns its bus number into a transport name.
 * parseHidUevent hands the HID_ID value to parseHidId, which relies on parseHex for each of the
 * three numbers. A bad id ends the parse at once, while unknown keys and lines without '=' are
 * passed over.
 */
#include "Platform/hid/Uevent.h"

#include <charconv>

#include "Platform/hid/DeviceInfo.h"

namespace hid {
namespace {

bool parseHex(std::string_view s, uint32_t max, uint32_t& out) {
  // Eight hex digits fill 32 bits exactly, so from_chars cannot overflow; the caller's max then
  // narrows the range. "00002B89" passes with 0xFFFF, "00012B89" does not.
  if (s.empty() || s.size() > 8) return false;
  uint32_t v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (ec != std::errc() || ptr != s.data() + s.size() || v > max) return false;
  out = v;
  return true;
}

bool parseHidId(std::string_view v, HidUevent& ev) {
  auto c1 = v.find(':');
  if (c1 == std::string_view::npos) return false;
  auto c2 = v.find(':', c1 + 1);
  if (c2 == std::string_view::npos) return false;
  uint32_t bus = 0, vendor = 0, product = 0;
  // The product takes everything after the second colon, so a third colon makes parseHex fail. The
  // fields of ev are written after all three numbers have parsed.
  if (!parseHex(v.substr(0, c1), 0xFFFF, bus) || !parseHex(v.substr(c1 + 1, c2 - c1 - 1), 0xFFFF, vendor) ||
      !parseHex(v.substr(c2 + 1), 0xFFFF, product))
    return false;
  ev.bus = static_cast<uint16_t>(bus);
  ev.vendorId = static_cast<uint16_t>(vendor);
  ev.productId = static_cast<uint16_t>(product);
  return true;
}

}  // namespace

std::optional<HidUevent> parseHidUevent(std::string_view text, std::string* error) {
  HidUevent ev;
  bool haveId = false;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = line.substr(0, eq);
    // Only the first '=' splits the line, so a name may itself contain one. When a key is
    // repeated, the later line replaces the earlier value.
    std::string_view value = line.substr(eq + 1);
    if (key == "HID_ID") {
      if (!parseHidId(value, ev)) {
        if (error) *error = "malformed HID_ID: " + std::string(value.substr(0, 64));
        return std::nullopt;
      }
      haveId = true;
    } else if (key == "HID_NAME") {
      ev.name = value;
    } else if (key == "HID_UNIQ") {
      ev.uniq = value;
    } else if (key == "HID_PHYS") {
      ev.phys = value;
    }
  }
  if (!haveId) {
    if (error) *error = "no HID_ID";
    return std::nullopt;
  }
  return ev;
}

bool isUhidPath(std::string_view syspath) {
  return syspath.find("/devices/virtual/misc/uhid/") != std::string_view::npos;
}

std::string transportForBus(uint16_t bus, bool viaUhid) {
  switch (bus) {
    case kBusUsb:
      return std::string(kTransportUsb);
    case kBusBluetooth:
      return std::string(viaUhid ? kTransportBle : kTransportBluetooth);
    default:
      return {};
  }
}

}  // namespace hid
