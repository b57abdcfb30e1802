#pragma once
// Type-checked reads of values that came from the agent (settings, notification user
// info): a value of another type than asked for reads as absent, never as a number made
// up from it.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane::agentvalues {

// An integer (signed or unsigned within range); booleans, reals and texts are not.
inline std::optional<std::int64_t> integer(const plist::Value* value) {
  if (!value || !value->isInteger()) return std::nullopt;
  if (auto i = value->asInt64()) return i;
  if (auto u = value->asUInt64(); u && *u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(*u);
  return std::nullopt;
}
inline std::optional<std::int64_t> integer(const plist::Dictionary* dict, std::string_view key) {
  return dict ? integer(dict->get(key)) : std::nullopt;
}
// A number or boolean read as a flag (non-zero is YES), as the agent stores flags both ways.
inline std::optional<bool> flag(const plist::Value* value) {
  if (!value) return std::nullopt;
  if (value->isBool()) return value->asBool();
  if (auto i = integer(value)) return *i != 0;
  return std::nullopt;
}
inline const plist::Dictionary* dict(const plist::Dictionary* parent, std::string_view key) {
  if (!parent) return nullptr;
  const plist::Value* v = parent->get(key);
  return v ? v->asDict() : nullptr;
}
inline plist::Dictionary* dict(plist::Dictionary* parent, std::string_view key) {
  if (!parent) return nullptr;
  plist::Value* v = parent->get(key);
  return v ? v->asDict() : nullptr;
}
inline const std::string* string(const plist::Dictionary* parent, std::string_view key) {
  if (!parent) return nullptr;
  const plist::Value* v = parent->get(key);
  return v ? v->asString() : nullptr;
}

// The key of a control or task in the settings ("0x%02x" of the id as a 32-bit value).
inline std::string controlKey(std::int64_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02x", static_cast<std::uint32_t>(id));
  return text;
}

}  // namespace prefpane::agentvalues
