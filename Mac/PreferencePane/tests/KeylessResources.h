#pragma once
// The window's resources as a test without the resource key sees them: no folder, so every
// picture is missing and every text is its key. For the windows, pages and editors a test
// makes that read no real pictures or texts; one object for the whole test program, since
// the windows made with it may outlive the fixture's scope.

#include <optional>

#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/tests/ControlTexts.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"

namespace prefpane::testing {

inline const PaneResources& keylessResources() {
  static const PaneResources resources{{}, std::nullopt, corv::BrandDomains{}};
  return resources;
}

// A window's context with those resources, the test program's recorded links where it
// names none (the window opens links nobody reads), and the installed control texts where it
// hands none.
template <class Context>
Context withKeylessResources(Context context) {
  context.resources = &keylessResources();
  if (!context.links) context.links = &unreadLinks().links;
  if (!context.controlTexts) context.controlTexts = installedControlTexts();
  return context;
}

}  // namespace prefpane::testing
