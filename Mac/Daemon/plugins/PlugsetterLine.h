#pragma once
// One result line of the plug-in installer, as it prints it on its standard output:
// "notification = " followed by a JSON object with the notification's "name" and its
// "userInfo" (an object). Lines longer than kMaxLineBytes are no result.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/plist/Value.h"

struct PlugsetterLine {
  static constexpr std::size_t kMaxLineBytes = 4096;
  static constexpr std::string_view kPrefix = "notification = ";

  std::string name;
  plist::Dictionary userInfo;

  // The result the line carries (without its line feed); nullopt for any other line.
  static std::optional<PlugsetterLine> parse(std::string_view line);
};
