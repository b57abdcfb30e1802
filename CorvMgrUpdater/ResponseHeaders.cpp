#include "CorvMgrUpdater/ResponseHeaders.h"

#include <charconv>

namespace purvek {
namespace {

// Digits up to `stop` (or the end), consumed from `text`.
std::optional<std::uint64_t> takeNumber(std::string_view& text, char stop) {
  const std::size_t end = stop == '\0' ? text.size() : text.find(stop);
  if (end == 0 || end == std::string_view::npos) return std::nullopt;
  const std::string_view digits = text.substr(0, end);
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t number = 0;
  const auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || at != digits.data() + digits.size()) return std::nullopt;
  text.remove_prefix(stop == '\0' ? end : end + 1);
  return number;
}

}  // namespace

std::optional<std::uint64_t> parseContentLength(std::string_view text) { return takeNumber(text, '\0'); }

std::optional<ContentRange> parseContentRange(std::string_view text) {
  constexpr std::string_view kUnit = "bytes ";
  if (!text.starts_with(kUnit)) return std::nullopt;
  text.remove_prefix(kUnit.size());
  const auto first = takeNumber(text, '-');
  if (!first) return std::nullopt;
  const auto last = takeNumber(text, '/');
  if (!last) return std::nullopt;
  const auto total = takeNumber(text, '\0');
  if (!total || *last < *first || *last >= *total) return std::nullopt;
  return ContentRange{*first, *last, *total};
}

}  // namespace purvek
