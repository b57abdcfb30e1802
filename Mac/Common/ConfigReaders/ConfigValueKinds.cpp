#include "Mac/Common/ConfigReaders/ConfigValueKinds.h"

#include <cctype>
#include <cstring>

#include "Mac/Common/FoundationAdditions/NSString+VoZAdditions.h"

namespace config_values {

const std::string* text(const plist::Dictionary& dictionary, const char* key) {
  const plist::Value* value = dictionary.get(key);
  return value ? value->asString() : nullptr;
}

bool isOfItsKind(const char* key, const plist::Value& value) {
  if (!std::strcmp(key, "campaign") || !std::strcmp(key, "status")) return value.isString();
  if (!std::strcmp(key, "devices")) return value.isArray() || value.isDict();
  if (!std::strcmp(key, "campaigns")) return value.isArray();
  return true;
}

bool hasValueOfItsKind(const plist::Dictionary& dictionary, const char* key) {
  const plist::Value* value = dictionary.get(key);
  return value && isOfItsKind(key, *value);
}

std::optional<std::uint32_t> hexModelId(const plist::Value& entry) {
  const std::string* text = entry.asString();
  if (!text) return std::nullopt;
  // The digits are read where integerValueFromHexString reads them: from the third
  // character when "0x" is anywhere, else from the first; blanks and a "0x" read over.
  const std::string& t = *text;
  std::size_t at = t.find("0x") != std::string::npos ? 2 : 0;
  while (at < t.size() && std::isspace(static_cast<unsigned char>(t[at]))) ++at;
  if (at + 1 < t.size() && t[at] == '0' && (t[at + 1] == 'x' || t[at + 1] == 'X')) at += 2;
  if (at >= t.size() || !std::isxdigit(static_cast<unsigned char>(t[at]))) return std::nullopt;
  return VoZAdditions::integerValueFromHexString(*text);
}

}  // namespace config_values
