#pragma once
// A window manager on a test's X server, as a person's desktop has one: openbox, started
// on the display and ready once it has announced itself to the clients (its EWMH check
// window on the root window); stopped with the object. Xlib stays inside the source file.

#include <memory>
#include <string>

#include "Mac/Common/tests/PrivateXServer.h"

namespace prefpane::testing {

class XWindowManager {
 public:
  static constexpr const char* kProgram = "/usr/bin/openbox";

  explicit XWindowManager(const std::string& displayName);
  // Whether it runs and manages the display's windows.
  bool ready() const { return ready_; }

 private:
  std::unique_ptr<corv::testing::Child> process_;
  bool ready_ = false;
};

}  // namespace prefpane::testing
