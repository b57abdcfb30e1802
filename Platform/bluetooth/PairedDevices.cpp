/*
 * Parses Device ID strings by consuming them from the front, and finds one device by scanning the
 * list that the subclass's pairedDevices() returns.
 */
#include "Platform/bluetooth/PairedDevices.h"

#include <charconv>

#include "Platform/hid/DeviceInfo.h"

namespace bluetooth {
namespace {

// Reads "<letter><4 hex digits>" at the front of `s`.
bool field(std::string_view& s, char letter, uint16_t& out) {
  if (s.size() < 5 || s[0] != letter) return false;
  unsigned v = 0;
  auto [ptr, ec] = std::from_chars(s.data() + 1, s.data() + 5, v, 16);
  // from_chars also succeeds on fewer digits: for "v2Bp0" it stops at the p, so ptr has to be
  // checked too.
  if (ec != std::errc() || ptr != s.data() + 5) return false;
  out = static_cast<uint16_t>(v);
  s.remove_prefix(5);
  return true;
}

}  // namespace

std::optional<DeviceIds> parseModalias(std::string_view modalias) {
  DeviceIds ids;
  auto colon = modalias.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  ids.source = std::string(modalias.substr(0, colon));
  if (ids.source != "usb" && ids.source != "bluetooth") return std::nullopt;
  std::string_view rest = modalias.substr(colon + 1);
  // Each field removes five characters, so the order v, p, d is fixed and anything left over
  // rejects the string.
  if (!field(rest, 'v', ids.vendorId) || !field(rest, 'p', ids.productId) || !field(rest, 'd', ids.version) ||
      !rest.empty())
    return std::nullopt;
  return ids;
}

std::optional<PairedDevice> PairedDevices::find(std::string_view address) {
  // Listed addresses are compared in normalized form; text that cannot be normalized finds
  // nothing, without the list being read.
  auto normalized = hid::normalizeBluetoothAddress(address);
  if (!normalized) return std::nullopt;
  for (auto& d : pairedDevices())
    if (d.address == *normalized) return d;
  return std::nullopt;
}

}  // namespace bluetooth
