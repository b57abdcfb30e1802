#include "Mac/Common/Settings/SecretValues.h"

#include "Mac/Common/FoundationAdditions/NSString+VoZAdditions.h"
#include "Platform/ipc/LogText.h"

namespace corv {
namespace {

constexpr std::string_view kSecretWords[] = {"password", "passwd", "token", "secret", "credential", "cookie", "session"};

}  // namespace

bool isSecretKey(std::string_view key) {
  for (auto word : kSecretWords)
    if (VoZAdditions::containsStringCaseInsensitive(key, word)) return true;
  return false;
}

namespace {

// A copy with secret values redacted; with `escaped`, every key and string also has its
// control characters escaped.
plist::Value copyForLog(const plist::Value& value, bool escaped) {
  const auto text = [escaped](const std::string& s) {
    return escaped ? ipc::printableForLog(s, s.size()) : s;
  };
  if (const auto* dict = value.asDict()) {
    plist::Dictionary out;
    out.reserve(dict->size());
    for (const auto& entry : *dict)
      out.appendUnchecked(text(entry.key),
                          isSecretKey(entry.key) ? plist::Value("<redacted>") : copyForLog(entry.value, escaped));
    return out;
  }
  if (const auto* items = value.asArray()) {
    plist::Array out;
    out.reserve(items->size());
    for (const auto& item : *items) out.push_back(copyForLog(item, escaped));
    return out;
  }
  if (const auto* string = value.asString(); string && escaped) return text(*string);
  return value;
}

}  // namespace

plist::Value redactSecrets(const plist::Value& value) { return copyForLog(value, false); }

plist::Value loggableCopy(const plist::Value& value) { return copyForLog(value, true); }

}  // namespace corv
