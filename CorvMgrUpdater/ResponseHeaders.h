#pragma once
// The two headers a download relies on, read strictly: "Content-Length" (decimal digits
// only) and "Content-Range" ("bytes <first>-<last>/<total>").

#include <cstdint>
#include <optional>
#include <string_view>

namespace purvek {

struct ContentRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t total = 0;
  bool operator==(const ContentRange&) const = default;
};

std::optional<std::uint64_t> parseContentLength(std::string_view text);
// nullopt for "*" totals, a last byte before the first or beyond the total, or any other text.
std::optional<ContentRange> parseContentRange(std::string_view text);

}  // namespace purvek
