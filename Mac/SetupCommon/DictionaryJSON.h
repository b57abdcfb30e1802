#pragma once
// The plug-in installer's JSON helpers: one JSON object read from a file, and an object
// written as compact UTF-8 text (no line breaks, keys in the object's own order).

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace plugsetter {

// The object a file holds; nullopt when it cannot be opened, does not parse or holds
// anything but an object.
std::optional<nlohmann::json> loadFromJSONFile(const std::filesystem::path& path);

// `object` as compact JSON text; nullopt when it is not an object or holds text that is
// not UTF-8.
std::optional<std::string> jsonString(const nlohmann::json& object);

}  // namespace plugsetter
