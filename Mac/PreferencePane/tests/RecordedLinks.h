#pragma once
// What the windows, pages and sheets a test makes open their links with: the window's opener
// over a launcher that records what it would start, so no test starts a browser and a test
// reads which links a click opened.

#include <string>
#include <vector>

#include "Mac/CorvUIControls/SystemLinks.h"
#include "Platform/desktop/Launcher.h"

namespace prefpane::testing {

struct RecordedLinks {
  desktop::RecordingLauncher launcher;
  corv::ui::SystemLinks links{launcher};

  // What each xdg-open was handed, in order.
  std::vector<std::string> opened() const {
    std::vector<std::string> addresses;
    for (const auto& argv : launcher.launches)
      if (argv.size() == 2 && argv[0] == "xdg-open") addresses.push_back(argv[1]);
    return addresses;
  }
};

// One recorder for the whole test program, for the windows a test makes whose links it does
// not read (they may outlive the fixture's scope).
inline RecordedLinks& unreadLinks() {
  static RecordedLinks links;
  return links;
}

}  // namespace prefpane::testing
