#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace CorvaneAdditions {
namespace {

using nlohmann::json;

struct DepthError {};

plist::Value toValue(const json& j, std::size_t depth) {
  if (depth > plist::kMaxDepth) throw DepthError{};
  switch (j.type()) {
    case json::value_t::null: return plist::Value();
    case json::value_t::boolean: return plist::Value(j.get<bool>());
    case json::value_t::number_integer: return plist::Value(j.get<std::int64_t>());
    case json::value_t::number_unsigned: return plist::Value(j.get<std::uint64_t>());
    case json::value_t::number_float: return plist::Value(j.get<double>());
    case json::value_t::string: return plist::Value(j.get<std::string>());
    case json::value_t::array: {
      plist::Array items;
      items.reserve(j.size());
      for (const auto& item : j) items.push_back(toValue(item, depth + 1));
      return items;
    }
    case json::value_t::object: {
      plist::Dictionary dict;
      for (auto it = j.begin(); it != j.end(); ++it) dict.set(it.key(), toValue(it.value(), depth + 1));
      return dict;
    }
    default: return plist::Value();
  }
}

// false when the value holds something JSON cannot carry.
bool toJson(const plist::Value& value, json* out, std::string* error, std::size_t depth) {
  if (depth > plist::kMaxDepth) {
    *error = "nesting too deep";
    return false;
  }
  switch (value.kind()) {
    case plist::Kind::Null: *out = nullptr; return true;
    case plist::Kind::Boolean: *out = *value.asBool(); return true;
    case plist::Kind::Integer:
      if (value.isUnsignedInteger())
        *out = *value.asUInt64();
      else
        *out = *value.asInt64();
      return true;
    case plist::Kind::Real: {
      double real = *value.asReal();
      if (!std::isfinite(real)) {
        *error = "a number that is not finite";
        return false;
      }
      *out = real;
      return true;
    }
    case plist::Kind::String: *out = *value.asString(); return true;
    case plist::Kind::Array: {
      *out = json::array();
      for (const auto& item : *value.asArray()) {
        json element;
        if (!toJson(item, &element, error, depth + 1)) return false;
        out->push_back(std::move(element));
      }
      return true;
    }
    case plist::Kind::Dictionary: {
      *out = json::object();
      for (const auto& entry : *value.asDict()) {
        json element;
        if (!toJson(entry.value, &element, error, depth + 1)) return false;
        (*out)[entry.key] = std::move(element);
      }
      return true;
    }
    case plist::Kind::Data: *error = "data cannot be written as JSON"; return false;
    case plist::Kind::Date: *error = "a date cannot be written as JSON"; return false;
  }
  return false;
}

}  // namespace

std::optional<plist::Value> JSONObjectWithStringOptionsError(const std::optional<std::string>& text, unsigned options,
                                                             std::string* error) {
  if (!text) return std::nullopt;
  std::string scratch;
  std::string& reason = error ? *error : scratch;
  json parsed = json::parse(*text, nullptr, false);
  if (parsed.is_discarded()) {
    reason = "the text is no valid JSON";
    return std::nullopt;
  }
  if (!(options & kJSONReadingFragmentsAllowed) && !parsed.is_object() && !parsed.is_array()) {
    reason = "the top-level value is no object or array";
    return std::nullopt;
  }
  try {
    return toValue(parsed, 0);
  } catch (const DepthError&) {
    reason = "nesting too deep";
    return std::nullopt;
  }
}

std::optional<plist::Value> JSONObjectWithString(const std::optional<std::string>& text) {
  return JSONObjectWithStringOptionsError(text, 0);
}

std::optional<std::string> stringWithJSONObjectOptionsError(const plist::Value& value, unsigned options,
                                                            std::string* error) {
  std::string scratch;
  std::string& reason = error ? *error : scratch;
  if (!(options & kJSONWritingFragmentsAllowed) && !value.isDict() && !value.isArray()) {
    reason = "the top-level value is no dictionary or array";
    return std::nullopt;
  }
  json out;
  if (!toJson(value, &out, &reason, 0)) return std::nullopt;
  // nlohmann's object keeps its keys sorted; without kJSONWritingSortedKeys the order is
  // unspecified, as the platform's.
  try {
    return out.dump((options & kJSONWritingPrettyPrinted) ? 2 : -1, ' ', false, json::error_handler_t::strict);
  } catch (const json::exception& e) {
    reason = e.what();
    return std::nullopt;
  }
}

std::optional<std::string> stringWithJSONObject(const plist::Value& value) {
  return stringWithJSONObjectOptionsError(value, 0);
}

}  // namespace CorvaneAdditions

namespace JSON {
namespace {

std::optional<plist::Value> loadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return CorvaneAdditions::JSONObjectWithStringOptionsError(text, CorvaneAdditions::kJSONReadingFragmentsAllowed);
}

}  // namespace

std::optional<std::string> jsonStringWithError(const plist::Dictionary& dictionary, std::string* error) {
  if (error) error->clear();
  return CorvaneAdditions::stringWithJSONObjectOptionsError(plist::Value(dictionary), 0, error);
}

std::optional<plist::Value> loadDictionaryFromJSONFile(const std::filesystem::path& path) { return loadFile(path); }

std::optional<plist::Value> loadArrayFromJSONFile(const std::string& path) {
  if (path == "~" || path.rfind("~/", 0) == 0) {
    const char* home = std::getenv("HOME");
    if (!home) return std::nullopt;
    return loadFile(std::string(home) + path.substr(1));
  }
  return loadFile(path);
}

}  // namespace JSON
