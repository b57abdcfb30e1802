/*
 * Reads and writes JSON objects, turning a failed open, parse or encoding into nullopt.
 */
#include "Mac/SetupCommon/DictionaryJSON.h"

#include <fstream>

namespace plugsetter {

std::optional<nlohmann::json> loadFromJSONFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // With exceptions off, broken text gives a discarded value, which is not an object, so the next
  // check catches it too.
  nlohmann::json parsed = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}

std::optional<std::string> jsonString(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  try {
    return object.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // text that is not UTF-8
  }
}

}  // namespace plugsetter
