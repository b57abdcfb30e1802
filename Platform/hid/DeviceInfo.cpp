#include "Platform/hid/DeviceInfo.h"

#include <array>
#include <cctype>
#include <utility>

namespace hid {
namespace {

PropertyValue text(const std::string& s) {
  if (s.empty()) return std::monostate{};
  return s;
}
PropertyValue number(int64_t v) {
  if (v == 0) return std::monostate{};
  return v;
}

using Getter = PropertyValue (*)(const DeviceInfo&);

const std::array<std::pair<std::string_view, Getter>, 12> kProperties{{
    {kKeyVendorId, [](const DeviceInfo& d) -> PropertyValue { return int64_t{d.vendorId}; }},
    {kKeyProductId, [](const DeviceInfo& d) -> PropertyValue { return int64_t{d.productId}; }},
    {kKeyTransport, [](const DeviceInfo& d) { return text(d.transport); }},
    {kKeyProduct, [](const DeviceInfo& d) { return text(d.product); }},
    {kKeySerialNumber, [](const DeviceInfo& d) { return text(d.serialNumber); }},
    {kKeyDeviceAddress, [](const DeviceInfo& d) { return text(d.deviceAddress); }},
    {kKeyUsagePairs,
     [](const DeviceInfo& d) -> PropertyValue {
       if (d.usagePairs.empty()) return std::monostate{};
       return d.usagePairs;
     }},
    {kKeyPrimaryUsagePage,
     [](const DeviceInfo& d) -> PropertyValue {
       if (d.usagePairs.empty()) return std::monostate{};
       return int64_t{d.usagePairs.front().usagePage};
     }},
    {kKeyPrimaryUsage,
     [](const DeviceInfo& d) -> PropertyValue {
       if (d.usagePairs.empty()) return std::monostate{};
       return int64_t{d.usagePairs.front().usage};
     }},
    {kKeyMaxInputReportSize, [](const DeviceInfo& d) { return number(d.maxInputReportSize); }},
    {kKeyMaxOutputReportSize, [](const DeviceInfo& d) { return number(d.maxOutputReportSize); }},
    {kKeyMaxFeatureReportSize, [](const DeviceInfo& d) { return number(d.maxFeatureReportSize); }},
}};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

PropertyValue deviceProperty(const DeviceInfo& info, std::string_view key) {
  for (const auto& [k, get] : kProperties)
    if (k == key) return get(info);
  return std::monostate{};
}

std::optional<std::string> normalizeBluetoothAddress(std::string_view text) {
  std::array<int, 12> digits{};
  size_t n = 0;
  size_t i = 0;
  for (int octet = 0; octet < 6; ++octet) {
    if (octet > 0 && i < text.size() && (text[i] == ':' || text[i] == '-')) ++i;
    for (int k = 0; k < 2; ++k, ++i) {
      if (i >= text.size()) return std::nullopt;
      int v = hexValue(text[i]);
      if (v < 0) return std::nullopt;
      digits[n++] = v;
    }
  }
  if (i != text.size()) return std::nullopt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t d = 0; d < 12; ++d) {
    if (d > 0 && d % 2 == 0) out += ':';
    out += kHex[digits[d]];
  }
  return out;
}

}  // namespace hid
