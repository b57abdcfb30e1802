/*
 * Converts one remembered host to a dictionary and back, so that KeptMemory can keep it in its
 * file. Both directions share the two key names, so renaming one makes elements already on disk
 * unreadable, and they are then skipped.
 */
#include "CrossPlatform/travex/lib/orsolo/src/LastMetAddresses.h"

namespace corvane::orsolo {
namespace {

constexpr const char* kHostIdKey = "hostId";
constexpr const char* kAddressKey = "address";

}  // namespace

plist::Value LastMetAddressEntry::Write(const Key& hostId, const Value& address) {
  plist::Dictionary fields;
  fields.set(kHostIdKey, plist::Data(hostId.begin(), hostId.end()));
  fields.set(kAddressKey, address);
  return plist::Value(std::move(fields));
}

std::optional<std::pair<LastMetAddressEntry::Key, LastMetAddressEntry::Value>> LastMetAddressEntry::Read(
    const plist::Value& element) {
  const plist::Dictionary* fields = element.asDict();
  const plist::Value* hostId = fields ? fields->get(kHostIdKey) : nullptr;
  const plist::Value* address = fields ? fields->get(kAddressKey) : nullptr;
  const plist::Data* hostIdBytes = hostId ? hostId->asData() : nullptr;
  const std::string* addressText = address ? address->asString() : nullptr;
  // An absent field or one of another type has arrived here as null. An address of 64 characters
  // still passes, one of 65 does not.
  if (!hostIdBytes || hostIdBytes->empty() || !addressText || addressText->empty() ||
      addressText->size() > kMaxAddressLength) {
    return std::nullopt;
  }
  return std::pair{std::string(hostIdBytes->begin(), hostIdBytes->end()), *addressText};
}

}  // namespace corvane::orsolo
