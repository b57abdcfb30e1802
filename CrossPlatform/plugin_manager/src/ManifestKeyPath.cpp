/*
 * Walks a key path through parsed JSON and converts the value at its end. The document functions
 * wrap the root and hand it to the value functions, which all run `valueAt` for their own result
 * type. It moves one pointer down the tree, a step at a time, leaving steps that begin with "[" to
 * `JsonValueMatchingPredicate`. A step that leads nowhere ends the walk with a default value and
 * `found` false.
 */
#include "CrossPlatform/plugin_manager/src/ManifestKeyPath.h"

#include <cmath>
#include <cstdint>
#include <regex>

namespace Corvane::RapidJsonUtils {

namespace {

// "[", field, "=", value, "]", spaces and tabs, member; anything after the member is ignored.
const std::regex& selectorExpression() {
  // The "^" is needed because the caller searches rather than matches the whole text. "[id=7]
  // name" yields "id", "7" and "name"; a value with a hyphen, as in "[id=a-b] name", is no
  // selector.
  static const std::regex expression(R"(^\[([a-zA-Z0-9_]+)=([a-zA-Z0-9_]+)\][ \t]*([a-zA-Z0-9_]+))",
                                     std::regex::ECMAScript);
  return expression;
}

// Whether a selector's field holds its value: a text equal to it, or an integral number
// whose low 32 bits, as a signed number in decimal, are it.
bool fieldMatches(const Value& field, const std::string& wanted) {
  // The explicit length keeps texts with an embedded NUL from matching on their first part alone.
  if (field.IsString()) return wanted == std::string(field.GetString(), field.GetStringLength());
  if (!field.IsNumber()) return false;
  std::int64_t whole = 0;
  if (field.IsInt64()) {
    whole = field.GetInt64();
  } else if (field.IsUint64()) {
    // A value above the signed range may wrap here; only its low 32 bits are used below.
    whole = static_cast<std::int64_t>(field.GetUint64());
  } else {
    const double number = field.GetDouble();
    // 7.0 can match "7" but 7.5 cannot. The bound stays under 2^63, beyond which the cast to a
    // 64-bit integer would be undefined.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 9.2e18) return false;
    whole = static_cast<std::int64_t>(number);
  }
  // 4294967303 is 2^32 + 7, so it matches "7".
  return wanted == std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(whole)));
}

// An empty key path converts `start` itself. Conversion happens once, after the last step, so the
// values passed on the way need not be of type R.
template <typename R>
R valueAt(const RapidJsonValue& start, const KeyPath& keyPath, bool& found) {
  found = false;
  Value* current = &start.Wrapped();
  for (const std::string& step : keyPath) {
    // The emptiness test guards `front()`; an empty step is looked up as a member with an empty
    // name.
    if (!step.empty() && step.front() == '[') {
      bool matched = false;
      const RapidJsonValue selected = JsonValueMatchingPredicate(RapidJsonValue(current, false), step, matched);
      // A malformed selector fails the walk too; it is not retried as a member name.
      if (!matched) return R{};
      current = &selected.Wrapped();
      continue;
    }
    // This must precede `FindMember`, whose end iterator for an absent name may not be
    // dereferenced.
    if (!RapidJsonValue(current, false).HasMember(step.c_str())) return R{};
    current = &current->FindMember(step.c_str())->value;
  }
  found = true;
  return RapidJsonValue(current, false).Get<R>();
}

}  // namespace

// The result is a selection only when `matched` is true; otherwise it is the input again, so
// callers have to test the flag.
RapidJsonValue JsonValueMatchingPredicate(const RapidJsonValue& value, const std::string& step, bool& matched) {
  matched = false;
  std::smatch parts;
  if (!std::regex_search(step, parts, selectorExpression())) return RapidJsonValue(value);
  const std::string field = parts[1].str(), wanted = parts[2].str(), member = parts[3].str();
  for (const RapidJsonValue element : value) {
    if (!element.HasMember(field.c_str())) continue;
    if (!fieldMatches(element.Wrapped().FindMember(field.c_str())->value, wanted)) continue;
    // A matching object without the member does not end the search: in
    // [{"id":7},{"id":7,"name":"x"}], "[id=7] name" selects "x".
    if (!element.HasMember(member.c_str())) continue;
    matched = true;
    return RapidJsonValue(&element.Wrapped().FindMember(member.c_str())->value, false);
  }
  return RapidJsonValue(value);
}

std::string stringValueFromJsonValue(const RapidJsonValue& value, const KeyPath& keyPath, bool& found) {
  return valueAt<std::string>(value, keyPath, found);
}

int intValueFromJsonValue(const RapidJsonValue& value, const KeyPath& keyPath, bool& found) {
  return valueAt<int>(value, keyPath, found);
}

bool boolValueFromJsonValue(const RapidJsonValue& value, const KeyPath& keyPath, bool& found) {
  return valueAt<bool>(value, keyPath, found);
}

std::string stringValueFromJsonDocument(const RapidJsonDoc& document, const KeyPath& keyPath, bool& found) {
  return stringValueFromJsonValue(RapidJsonValue(&document.Wrapped(), false), keyPath, found);
}

int intValueFromJsonDocument(const RapidJsonDoc& document, const KeyPath& keyPath, bool& found) {
  return intValueFromJsonValue(RapidJsonValue(&document.Wrapped(), false), keyPath, found);
}

bool boolValueFromJsonDocument(const RapidJsonDoc& document, const KeyPath& keyPath, bool& found) {
  return boolValueFromJsonValue(RapidJsonValue(&document.Wrapped(), false), keyPath, found);
}

}  // namespace Corvane::RapidJsonUtils
