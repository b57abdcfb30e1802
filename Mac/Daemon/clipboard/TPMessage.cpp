/*
 * Wraps a JSON object and an optional byte string as one message, and reads its fields through the
 * same two free functions that serve nested entries. Construction and parsing both fall back to an
 * empty object, so addJsonKey() and the readers can count on an object.
 */
#include "Mac/Daemon/clipboard/TPMessage.h"

#include "Mac/Daemon/clipboard/TPUtils.h"

namespace tp {

TPMessage::TPMessage(Json json, std::optional<std::string> binary)
    : json_(json.is_object() ? std::move(json) : Json::object()), binary_(std::move(binary)) {}

std::shared_ptr<TPMessage> TPMessage::messageWithJsonData(std::string_view text) {
  return std::make_shared<TPMessage>(TPUtils::dictionaryFromJson(text).value_or(Json::object()));
}

std::shared_ptr<TPMessage> TPMessage::messageWithJson(Json json, std::optional<std::string> binary) {
  return std::make_shared<TPMessage>(std::move(json), std::move(binary));
}

std::string TPMessage::jsonData() const { return TPUtils::jsonFromDictionary(json_); }

void TPMessage::addJsonKey(const std::string& key, Json value) { json_[key] = std::move(value); }

std::string TPMessage::text(const char* key) const { return textOf(json_, key); }

std::uint64_t TPMessage::number(const char* key) const { return numberOf(json_, key); }

bool TPMessage::has(const char* key) const { return json_.contains(key); }

std::uint64_t numberOf(const Json& object, const char* key) {
  if (!object.is_object()) return 0;
  auto found = object.find(key);
  if (found == object.end()) return 0;
  // Tested before the signed case because is_number_integer() is true for unsigned values too, and
  // one above the int64 range would come out negative there and read as 0.
  if (found->is_number_unsigned()) return found->get<std::uint64_t>();
  if (found->is_number_integer()) {
    const auto value = found->get<std::int64_t>();
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
  }
  if (found->is_number_float()) {
    const double value = found->get<double>();
    // The bound lies just under 2^64 (about 1.845e19), beyond which the conversion is undefined.
    // 3.9 reads as 3; NaN fails both comparisons and reads as 0.
    return value > 0 && value < 1.8e19 ? static_cast<std::uint64_t>(value) : 0;
  }
  return 0;
}

std::string textOf(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::uint32_t posixPermissions(const Json& entry) {
  // A wider number loses its upper bits instead of being refused: 0x1000001A4 reads as 0x1A4,
  // octal 644.
  return static_cast<std::uint32_t>(numberOf(entry, "posix_permissions") & 0xFFFFFFFFu);
}

std::chrono::system_clock::time_point lastModified(const Json& entry) {
  if (!entry.is_object() || !entry.contains("last_modified")) return std::chrono::system_clock::now();
  return TPUtils::dateFromISO8601(textOf(entry, "last_modified")).value_or(std::chrono::system_clock::now());
}

}  // namespace tp
