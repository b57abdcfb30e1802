#pragma once
// The window's texts as the build made them (its resources, enciphered with the build's
// resource key) for one locale, to hand to what the test makes. The test target defines CORV_PREFPANE_RESOURCES_DIR and CORV_RESOURCE_KEY_FILE.

#include <gtest/gtest.h>

#include <memory>

#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane::testing {

class BuildWindowTexts {
 public:
  // `domains`: the brand's web domains its texts name (none by default).
  explicit BuildWindowTexts(const char* locale = "en_US", corv::BrandDomains domains = {})
      : resources_(CORV_PREFPANE_RESOURCES_DIR, corv::readResourceKeyFile(CORV_RESOURCE_KEY_FILE), std::move(domains),
                   corv::Locale(locale)) {
    EXPECT_TRUE(resources_.hasKey()) << CORV_RESOURCE_KEY_FILE;
  }
  BuildWindowTexts(const BuildWindowTexts&) = delete;
  BuildWindowTexts& operator=(const BuildWindowTexts&) = delete;

  // The resources, to hand to what the test makes.
  const PaneResources& resources() const { return resources_; }

 private:
  PaneResources resources_;
};

}  // namespace prefpane::testing
