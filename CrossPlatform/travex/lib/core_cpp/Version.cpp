#include "CrossPlatform/travex/lib/core_cpp/Version.h"

namespace corvane {

Version::Version(std::int32_t major, std::int32_t minor, std::int32_t patch, std::int32_t build)
    : parts_{major, minor, patch, build} {}

Version::Version(const std::string& text) {
  // One to four runs of digits, each two apart by any one character but a line break (an
  // unescaped dot of the form "^\d+(.\d+(.\d+(.\d+)?)?)?$"), the text beginning and ending
  // with a run. Read in one pass: matched by a backtracking expression, a long run of
  // digits took time growing with the fourth power of its length.
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::string runs[4];
  int count = 0;
  std::size_t at = 0;
  while (true) {
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    if (at == start) throw parse_error("Failed to parse '" + text + "'");
    runs[count++] = text.substr(start, at - start);
    if (at == text.size()) break;
    if (count == 4 || text[at] == '\n' || text[at] == '\r') throw parse_error("Failed to parse '" + text + "'");
    ++at;  // the separator
  }
  for (int i = 0; i < count; ++i) parts_[i] = std::stoi(runs[i]);
}

bool Version::Equals(const Version& other) const {
  for (int i = 0; i < 4; ++i)
    if (parts_[i] != other.parts_[i]) return false;
  return true;
}

std::string Version::ToString() const {
  return std::to_string(parts_[0]) + "." + std::to_string(parts_[1]) + "." + std::to_string(parts_[2]) + "." +
         std::to_string(parts_[3]);
}

}  // namespace corvane
