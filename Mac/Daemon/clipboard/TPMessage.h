#pragma once
// One clipboard message in memory: its JSON part (an object whose "message_type" names
// its kind; members keep the order they were set in) and its data part, if any.
// Readers are lenient: a missing or mistyped number reads as 0, a missing text as "".

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tp {

using Json = nlohmann::ordered_json;

class TPMessage {
 public:
  // `json` that is not an object gives a message with an empty object.
  explicit TPMessage(Json json = Json::object(), std::optional<std::string> binary = std::nullopt);

  // The JSON text parsed; a text that is not a JSON object gives an empty object.
  static std::shared_ptr<TPMessage> messageWithJsonData(std::string_view text);
  static std::shared_ptr<TPMessage> messageWithJson(Json json, std::optional<std::string> binary = std::nullopt);

  const Json& json() const { return json_; }
  const std::optional<std::string>& binary() const { return binary_; }
  // The JSON part as compact text.
  std::string jsonData() const;
  // Sets `key` to `value`, replacing an earlier value; the other keys stay.
  void addJsonKey(const std::string& key, Json value);

  // "message_type"; "" when missing.
  std::string kind() const { return text("message_type"); }
  std::string text(const char* key) const;
  std::uint64_t number(const char* key) const;
  bool has(const char* key) const;

 private:
  Json json_;
  std::optional<std::string> binary_;
};

// Two fields of a header entry: its permission bits (0 when absent) and its date of last
// change (now when absent or unreadable).
std::uint32_t posixPermissions(const Json& entry);
std::chrono::system_clock::time_point lastModified(const Json& entry);

// A lenient read of a number or a text member of any JSON object.
std::uint64_t numberOf(const Json& object, const char* key);
std::string textOf(const Json& object, const char* key);

}  // namespace tp
