/*
 * Turns an event dictionary into the single JSON line the client reads. The prefix with
 * application and version is built once, and eventLine puts it in front of seven event members,
 * each written as a JSON string. An event without a category, or with an extra value that has no
 * JSON form, gives no line at all.
 */
#include "CORVAnalytics/EventLine.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "CORVAnalytics/CORVAnalyticsConstants.h"

namespace corv {
namespace {

using nlohmann::json;

// Indent -1 keeps the output on one line, and line feeds inside texts are escaped, so a text
// cannot split an event. Invalid UTF-8 is replaced, where the default handler would throw.
std::string dumpCompact(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Deepest nesting written: deeper values have no JSON form here (the writer recurses).
constexpr int kMaxDepth = 200;

// One member without a JSON form fails the whole value, so no partial data is written. The
// outermost value has depth 0; one at depth 201 is refused.
std::optional<json> toJson(const plist::Value& value, int depth) {
  if (depth > kMaxDepth) return std::nullopt;
  switch (value.kind()) {
    case plist::Kind::Dictionary: {
      json object = json::object();
      for (const auto& entry : *value.asDict()) {
        auto member = toJson(entry.value, depth + 1);
        if (!member) return std::nullopt;
        object[entry.key] = std::move(*member);
      }
      return object;
    }
    case plist::Kind::Array: {
      json array = json::array();
      for (const auto& element : *value.asArray()) {
        auto member = toJson(element, depth + 1);
        if (!member) return std::nullopt;
        array.push_back(std::move(*member));
      }
      return array;
    }
    case plist::Kind::String:
      return json(*value.asString());
    case plist::Kind::Boolean:
      return json(*value.asBool());
    case plist::Kind::Integer:
      // Integers above the signed 64-bit range keep their value only through the unsigned branch.
      if (value.isUnsignedInteger()) return json(*value.asUInt64());
      return json(*value.asInt64());
    case plist::Kind::Real: {
      double d = value.realOr(0);
      // JSON has no infinity or NaN.
      if (!std::isfinite(d)) return std::nullopt;
      return json(d);
    }
    case plist::Kind::Null:
    case plist::Kind::Data:
    case plist::Kind::Date:
      return std::nullopt;
  }
  return std::nullopt;
}

// A member's text: a text as it is, a number as its decimal text (a boolean as 1 or 0),
// anything else described.
std::string memberText(const plist::Value* value) {
  if (!value) return {};
  if (const std::string* s = value->asString()) return *s;
  if (value->isBool()) return *value->asBool() ? "1" : "0";
  if (value->isInteger()) return value->isUnsignedInteger() ? std::to_string(*value->asUInt64())
                                                            : std::to_string(*value->asInt64());
  if (value->isReal()) return dumpCompact(json(value->realOr(0)));
  return value->describe();
}

}  // namespace

// Lets the library quote and escape the text, then cuts off the outer quotes: a"b is dumped as
// "a\"b" and returned as a\"b.
std::string jsonStringContents(std::string_view text) {
  std::string quoted = dumpCompact(json(std::string(text)));
  return quoted.substr(1, quoted.size() - 2);
}

std::optional<std::string> jsonTextOf(const plist::Value& value) {
  auto converted = toJson(value, 0);
  if (!converted) return std::nullopt;
  return dumpCompact(*converted);
}

// For Agent, 3, 7, 0 the result is "app":"Agent","major":"3","minor":"7","build":"0", with a comma
// at the end that eventLine relies on.
std::string eventLinePrefix(std::string_view application, std::string_view major, std::string_view minor,
                            std::string_view build) {
  std::string prefix;
  const std::pair<const char*, std::string_view> members[] = {
      {"app", application}, {"major", major}, {"minor", minor}, {"build", build}};
  for (const auto& [name, value] : members) {
    prefix += '"';
    prefix += name;
    prefix += "\":\"" + jsonStringContents(value) + "\",";
  }
  return prefix;
}

std::optional<std::string> eventLine(const std::string& prefix, const plist::Dictionary& event) {
  const plist::Value* category = event.get(CORVAnalyticsCategoryAnalyticsKey);
  if (!category || !category->asString() || category->asString()->empty()) return std::nullopt;

  std::string extra;
  // A dictionary or array becomes JSON text first and is escaped again below as a string: {"a":1}
  // is written as "evextra":"{\"a\":1}".
  if (const plist::Value* value = event.get(CORVAnalyticsExtraAnalyticsKey)) {
    if (value->isDict() || value->isArray()) {
      auto text = jsonTextOf(*value);
      if (!text) return std::nullopt;
      extra = *text;
    } else {
      extra = memberText(value);
    }
  }

  // All seven members are written in this order; a missing one becomes an empty string.
  const std::pair<const char*, std::string> members[] = {
      {"evcat", *category->asString()},
      {"evname", memberText(event.get(CORVAnalyticsNameAnalyticsKey))},
      {"evdata", memberText(event.get(CORVAnalyticsDataAnalyticsKey))},
      {"evdata2", memberText(event.get(CORVAnalyticsData2AnalyticsKey))},
      {"evstatus", memberText(event.get(CORVAnalyticsStatusAnalyticsKey))},
      {"evgroup", memberText(event.get(CORVAnalyticsGroupAnalyticsKey))},
      {"evextra", extra},
  };
  std::string line = "{" + prefix;
  bool first = true;
  for (const auto& [name, value] : members) {
    if (!first) line += ',';
    first = false;
    line += '"';
    line += name;
    line += "\":\"" + jsonStringContents(value) + "\"";
  }
  // The line feed ends the record in the client's input.
  line += "}\n";
  return line;
}

}  // namespace corv
