#pragma once
// The window's resources as the build made them (catalogues, tab pictures), to hand to what
// the test makes; English texts (no key), and an English user whatever the machine's locale
// (the catalogue follows the user's locale).

#include <cstdlib>
#include <filesystem>

#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane::testing {

class BuiltResources {
 public:
  static void useEnglish() { ::setenv("LC_ALL", "en_US.UTF-8", 1); }
  static std::filesystem::path folder() { return CORV_PREFPANE_RESOURCES_DIR; }

  BuiltResources() : resources_(folder(), std::nullopt, corv::BrandDomains{}, (useEnglish(), corv::Locale("en_US"))) {}

  // The resources, to hand to what the test makes.
  const PaneResources& resources() const { return resources_; }

 private:
  PaneResources resources_;
};

}  // namespace prefpane::testing
