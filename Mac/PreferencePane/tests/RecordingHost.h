#pragma once
// The host's side for a pane outside CorvBrivel: fixed launch arguments, no window, and a
// count of the pane's requests to quit.

#include <string>
#include <vector>

#include "Mac/PreferencePane/host/PreferencePane.h"

namespace prefpane::testing {

class RecordingHost final : public brivel::PaneHost {
 public:
  std::vector<std::string> argv{"/usr/lib/corvane/CorvBrivel"};
  int terminations = 0;
  const std::vector<std::string>& arguments() const override { return argv; }
  QWidget* window() override { return nullptr; }
  void terminate() override { ++terminations; }
};

}  // namespace prefpane::testing
