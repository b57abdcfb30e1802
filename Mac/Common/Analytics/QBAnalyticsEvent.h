#pragma once
// One row of the analytics event catalogue: the entries the row lists, each left out while
// it has no value, and the texts the row requires. Every event method is one call of
// QBAnalytics::record with its row, written with designated initialisers in the order of
// the fields.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/plist/Value.h"

namespace corv {

struct QBAnalyticsEvent {
  std::optional<plist::Value> category = std::nullopt;
  std::optional<plist::Value> name = std::nullopt;
  std::optional<plist::Value> data = std::nullopt;
  std::optional<plist::Value> data2 = std::nullopt;
  std::optional<plist::Value> status = std::nullopt;
  std::optional<plist::Value> group = std::nullopt;
  std::optional<plist::Value> extra = std::nullopt;
  // Guards: texts of the row that must not be empty. A failed guard records nothing.
  std::vector<std::string_view> notEmpty = {};

  bool guardsHold() const;

  // The event dictionary: exactly the entries with a value, under the framework's keys.
  plist::Dictionary dictionary() const;
};

// An optional value as an optional entry.
template <typename T>
std::optional<plist::Value> optionalValue(const std::optional<T>& value) {
  if (!value) return std::nullopt;
  return plist::Value(*value);
}

}  // namespace corv
