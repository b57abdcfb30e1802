#pragma once
// A folder of the product's resources, laid out like the platform's bundles: resources
// at the top, localized variants in "<localization>.lproj" folders, device files in the
// shared-support folder.

#include <filesystem>
#include <string>
#include <vector>

namespace corv {

struct Bundle {
  std::string identifier;
  std::filesystem::path resourcesPath;
  std::filesystem::path sharedSupportPath;
  // The user's localizations in order of preference ("fr", "en").
  std::vector<std::string> preferredLocalizations;

  // The path of name.extension in that localization (none: the top level), or empty
  // when there is no such item.
  std::filesystem::path pathForResource(const std::string& name, const std::string& extension,
                                        const std::string& localization = {}) const;
};

}  // namespace corv
