#include "Platform/hid/ExternalDescriptor.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>

#include "Platform/hid/ReportDescriptor.h"

namespace hid {
namespace {

using nlohmann::json;

struct Invalid {
  std::string what;
};

int64_t integer(const json& j, const char* key, int64_t min, int64_t max, std::optional<int64_t> fallback = {}) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (fallback) return *fallback;
    throw Invalid{std::string("missing \"") + key + "\""};
  }
  if (!it->is_number_integer()) throw Invalid{std::string("\"") + key + "\" is not an integer"};
  int64_t v = it->get<int64_t>();
  if (v < min || v > max) throw Invalid{std::string("\"") + key + "\" out of range"};
  return v;
}

std::string text(const json& j, const char* key, bool required) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) throw Invalid{std::string("missing \"") + key + "\""};
    return {};
  }
  if (!it->is_string()) throw Invalid{std::string("\"") + key + "\" is not a string"};
  return it->get<std::string>();
}

}  // namespace

std::optional<DeviceInfo> parseExternalDescriptor(std::string_view input, std::string_view name, std::string* error) {
  if (input.size() > kMaxExternalDescriptorBytes) {
    if (error) *error = "descriptor too large";
    return std::nullopt;
  }
  json j = json::parse(input, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "not a JSON object";
    return std::nullopt;
  }
  try {
    DeviceInfo info;
    info.vendorId = static_cast<uint16_t>(integer(j, "vendorId", 0, 0xFFFF));
    info.productId = static_cast<uint16_t>(integer(j, "productId", 0, 0xFFFF));
    info.transport = text(j, "transport", true);
    constexpr std::string_view kKnownTransports[] = {kTransportUsb, kTransportBluetooth, kTransportBle,
                                                     kTransportBleSpaced};
    if (std::find(std::begin(kKnownTransports), std::end(kKnownTransports), info.transport) ==
        std::end(kKnownTransports))
      throw Invalid{"unknown transport \"" + info.transport + "\""};
    info.product = text(j, "product", false);
    info.serialNumber = text(j, "serialNumber", false);
    std::string address = text(j, "address", false);
    if (!address.empty()) {
      auto normalized = normalizeBluetoothAddress(address);
      if (!normalized) throw Invalid{"\"address\" is not a Bluetooth address"};
      info.deviceAddress = *normalized;
    }
    auto pairs = j.find("usagePairs");
    if (pairs == j.end() || !pairs->is_array() || pairs->empty()) throw Invalid{"\"usagePairs\" must be a non-empty array"};
    if (pairs->size() > 64) throw Invalid{"too many usage pairs"};
    for (const auto& p : *pairs) {
      if (!p.is_object()) throw Invalid{"a usage pair is not an object"};
      info.usagePairs.push_back({static_cast<uint32_t>(integer(p, "usagePage", 0, 0xFFFF)),
                                 static_cast<uint32_t>(integer(p, "usage", 0, 0xFFFF))});
    }
    info.maxInputReportSize = static_cast<uint32_t>(integer(j, "maxInputReportSize", 1, kMaxReportBytes));
    info.maxOutputReportSize = static_cast<uint32_t>(integer(j, "maxOutputReportSize", 1, kMaxReportBytes));
    info.path = text(j, "path", false);
    if (info.path.empty()) info.path = "sim:" + std::string(name);
    return info;
  } catch (const Invalid& e) {
    if (error) *error = e.what;
  } catch (const json::exception& e) {
    if (error) *error = e.what();
  }
  return std::nullopt;
}

}  // namespace hid
