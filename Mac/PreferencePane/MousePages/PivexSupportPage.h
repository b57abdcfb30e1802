#pragma once
// The address of a Pivex mouse's support page: the maker's domain for the user's region
// (its Japanese-brand domain where the region is JP) and the page path, host settings with
// no built-in value. Nothing without a region, a domain or a path, or when the result is
// no web address. Main thread.

#include <cstdint>
#include <optional>
#include <string>

namespace prefpane::mousepages {

class PivexSupportPage {
 public:
  static constexpr const char* kDomainSetting = "pivexSupportDomain";
  static constexpr const char* kJapanDomainSetting = "pivexSupportDomainJapan";
  static constexpr const char* kPagePathSetting = "pivexSupportPagePath";

  static std::optional<std::string> address(std::uint32_t modelId);
};

}  // namespace prefpane::mousepages
