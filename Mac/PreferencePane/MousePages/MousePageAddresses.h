#pragma once
// What the mouse pages read from the window's surroundings: web addresses of the models'
// getting-started pages, which are the settings of the host of the page's window with no
// built-in value (unset, no page opens), and the packed layouts a window carries for the
// pages that build their view from one (handed to the pages in their editor services). Main
// thread.

#include <optional>
#include <set>
#include <string>

namespace prefpane {
class PageShell;
}

namespace prefpane::mousepages {

class MousePageCatalogue;

class MousePageAddresses {
 public:
  // The address stored under `setting` in the defaults of the window's host; nullopt when
  // unset or empty, or without a window.
  static std::optional<std::string> address(const PageShell* window, const std::string& setting);

  // The packed layouts a window with the pages of `catalogue` carries: those of its pages
  // that build their view from one.
  static std::set<std::string> packedLayoutsOf(const MousePageCatalogue& catalogue);
};

}  // namespace prefpane::mousepages
