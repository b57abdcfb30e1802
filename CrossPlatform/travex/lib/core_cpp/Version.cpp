#include "CrossPlatform/travex/lib/core_cpp/Version.h"

#include <regex>

namespace corvane {

Version::Version(std::int32_t major, std::int32_t minor, std::int32_t patch, std::int32_t build)
    : parts_{major, minor, patch, build} {}

Version::Version(const std::string& text) {
  // The separator is any one character: an unescaped dot.
  static const std::regex kForm(R"(^([\d]+)(.([\d]+)(.([\d]+)(.([\d]+)){0,1}){0,1}){0,1}$)");
  std::smatch match;
  if (!std::regex_match(text, match, kForm)) throw parse_error("Failed to parse '" + text + "'");
  static constexpr int kRunGroups[4] = {1, 3, 5, 7};
  for (int i = 0; i < 4; ++i) {
    const auto& run = match[kRunGroups[i]];
    if (!run.matched) break;
    parts_[i] = std::stoi(run.str());
  }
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
