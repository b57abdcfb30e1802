#pragma once
// The warning a Pivex page shows when the user turns virtual horizontal scrolling on: a
// titled notice queued by the window, whose "LEARN MORE" (any non-zero return code) opens
// the support article on horizontal scrolling (the window's general setting
// "horizontalScrollingWarningLearnMore"; unset or not a web address, nothing opens). One
// page opens it only when the notice was not skipped for the successor product (no
// context); the other whatever the context. Main thread.

#include <optional>

#include "Platform/plist/Value.h"

namespace prefpane {
class PageShell;
class PaneResources;
}

namespace prefpane::mousepages {

class VirtualHorizontalScrollWarning {
 public:
  // The notice's settings, whatever the reason, in the texts of `resources` (the window's).
  static plist::Dictionary settings(const PaneResources& resources);
  // Queues it over `window`; false without a window.
  static bool show(const PaneResources& resources, PageShell* window, const char* tag, bool opensWhateverTheContext);
};

}  // namespace prefpane::mousepages
