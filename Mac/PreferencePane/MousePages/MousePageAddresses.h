#pragma once
// What the mouse pages read from the window's surroundings: web addresses of the models'
// getting-started pages, which are the settings of the host of the page's window with no
// built-in value (unset, no page opens), and the packed layouts the window carries for the pages that build their
// view from one. Main thread.

#include <optional>
#include <set>
#include <string>

namespace prefpane {
class PageShell;
}

namespace prefpane::mousepages {

class MousePageAddresses {
 public:
  // The address stored under `setting` in the defaults of the window's host; nullopt when
  // unset or empty, or without a window.
  static std::optional<std::string> address(const PageShell* window, const std::string& setting);

  // Whether the window carries the packed layout `nib`.
  static bool packedNibAvailable(const std::string& nib);
  // The packed layouts the window carries (all the packed pages' layouts at first); a
  // layout taken out is one that cannot be loaded.
  static std::set<std::string>& packedNibs();
};

}  // namespace prefpane::mousepages
