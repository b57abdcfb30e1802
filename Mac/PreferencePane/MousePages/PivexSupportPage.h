#pragma once
// The address of a Pivex mouse's support page: the maker's domain for the user's region
// (its Japanese-brand domain where the region is JP) and the page path, host settings with
// no built-in value. Nothing without a region, a domain or a path, or when the result is
// no web address. Main thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace prefpane {
class PageShell;
class PaneResources;
}

namespace prefpane::mousepages {

class PivexSupportPage {
 public:
  static constexpr const char* kDomainSetting = "pivexSupportDomain";
  static constexpr const char* kJapanDomainSetting = "pivexSupportDomainJapan";
  static constexpr const char* kPagePathSetting = "pivexSupportPagePath";

  static std::optional<std::string> address(const PageShell* window, std::uint32_t modelId);

  // The flagship family's link: the 0x6B019 model's getting-started page at its wheel
  // section, the support page of the 0x6B023 and 0x2B028 models (each with its Japanese
  // twin for the JP region; full addresses, host settings with no built-in value), and for
  // every other model of the family the window's local help page of the feature in the
  // user's language, from the window's `resources`. Nothing without a region, or when the setting or page is missing.
  static constexpr const char* kGettingStarted6B019Setting = "pivexGettingStarted6B019";
  static constexpr const char* kGettingStarted6B019JapanSetting = "pivexGettingStarted6B019Japan";
  static constexpr const char* kFamilySupport6B023Setting = "pivexSupport6B023";
  static constexpr const char* kFamilySupport6B023JapanSetting = "pivexSupport6B023Japan";
  static constexpr const char* kLocalHelpPage = "local-pivex-help";
  struct FamilyLink {
    std::optional<std::string> address;
    std::filesystem::path localPage;  // empty: none
  };
  static FamilyLink familyLink(const PaneResources& resources, const PageShell* window, std::uint32_t modelId);
};

}  // namespace prefpane::mousepages
