/*
 * Keeps each member address as a bare string element, and on reading turns away whatever is empty,
 * overlong or no string.
 */
#include "CrossPlatform/travex/lib/orsolo/src/MemberAddresses.h"

namespace corvane::orsolo {

plist::Value MemberAddressEntry::Write(const Key& address, const Value&) { return plist::Value(address); }

std::optional<std::pair<MemberAddressEntry::Key, MemberAddressEntry::Value>> MemberAddressEntry::Read(
    const plist::Value& element) {
  const std::string* address = element.asString();
  if (!address || address->empty() || address->size() > kMaxAddressLength) return std::nullopt;
  // Values are all equal, so noting the newest address again changes nothing.
  return std::pair{*address, Value{}};
}

}  // namespace corvane::orsolo
