#pragma once
// The window's resources as the build made them (catalogues, tab pictures), shared with the
// pane for as long as it lives; English texts (no key).

#include "Mac/PreferencePane/PaneResources.h"

namespace prefpane::testing {

class BuiltResources {
 public:
  BuiltResources() : resources_(std::filesystem::path(CORV_PREFPANE_RESOURCES_DIR), std::nullopt, corv::Locale("en_US")) {
    previous_ = PaneResources::sharedInstance();
    PaneResources::setSharedInstance(&resources_);
  }
  ~BuiltResources() { PaneResources::setSharedInstance(previous_); }

 private:
  PaneResources resources_;
  const PaneResources* previous_;
};

}  // namespace prefpane::testing
