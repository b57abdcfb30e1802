#include "Mac/Common/Settings/SecretValues.h"

#include "Mac/Common/FoundationAdditions/NSString+VoZAdditions.h"

namespace corv {
namespace {

constexpr std::string_view kSecretWords[] = {"password", "passwd", "token", "secret", "credential", "cookie", "session"};

}  // namespace

bool isSecretKey(std::string_view key) {
  for (auto word : kSecretWords)
    if (VoZAdditions::containsStringCaseInsensitive(key, word)) return true;
  return false;
}

plist::Value redactSecrets(const plist::Value& value) {
  if (const auto* dict = value.asDict()) {
    plist::Dictionary out;
    out.reserve(dict->size());
    for (const auto& entry : *dict)
      out.appendUnchecked(entry.key, isSecretKey(entry.key) ? plist::Value("<redacted>") : redactSecrets(entry.value));
    return out;
  }
  if (const auto* items = value.asArray()) {
    plist::Array out;
    out.reserve(items->size());
    for (const auto& item : *items) out.push_back(redactSecrets(item));
    return out;
  }
  return value;
}

}  // namespace corv
