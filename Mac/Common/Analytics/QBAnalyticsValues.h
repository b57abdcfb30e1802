#pragma once
// How the agent's analytics events write their values: product ids, codes, the anonymous
// device identifiers, and the parts read from the application-profile context.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace QBAnalyticsValues {

// The product id as lower-case hexadecimal digits without prefix: 0x2A gives "2a".
std::string pidText(std::uint64_t productId);
// A 16-bit code as "0x" and at least four lower-case digits: 0x2A gives "0x002a".
std::string codeText(std::uint64_t code);
// The MD5 text of the unit id's decimal text; the number 0 for unit id 0.
plist::Value serialChecksum(std::uint64_t unitId);
// "%05lx," and the unit hash: "0" for unit id 0, else the Base64 text of the serial
// checksum (44 characters).
std::string udid(std::uint64_t productId, std::uint64_t unitId);
// "Executable" under "params" of the profile context, lower-cased for the exe group
// (empty when missing), as it stands for the executable name (none when missing).
std::string exeGroup(const std::optional<plist::Dictionary>& context);
std::optional<std::string> executableName(const std::optional<plist::Dictionary>& context);
// The Extra of most events: {"ext_id": the extended model id}.
plist::Dictionary extendedOnly(std::uint32_t ext);
// A text of a fixed list by its index; none outside the list.
template <std::size_t N>
std::optional<std::string> nameAt(const char* const (&names)[N], int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= N) return std::nullopt;
  return std::string(names[index]);
}
// A new random UUID in its upper-case text form.
std::string newUuidText();

}  // namespace QBAnalyticsValues
