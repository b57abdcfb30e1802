#pragma once
// The desktop of a test program whose tests show windows, made in its main before Qt
// starts: a private X server (Xvfb) with a window manager, and Qt's platform pointed at it;
// offscreen where the machine has no Xvfb, and in the address-sanitizer build (Qt's X11
// platform unloads its libraries at exit with what they allocated, which the leak checker
// cannot name).

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/PreferencePane/tests/XWindowManager.h"

namespace prefpane::testing {

class XTestDesktop {
 public:
  // `screen` as Xvfb takes it ("1280x1024x24").
  explicit XTestDesktop(const char* screen) {
#if !defined(__SANITIZE_ADDRESS__)
    if (std::filesystem::exists(corv::testing::kXvfb)) server_ = std::make_unique<corv::testing::PrivateXServer>(screen);
#else
    (void)screen;
#endif
    if (!server_) {
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      return;
    }
    manager_ = std::make_unique<XWindowManager>(server_->name());
    ::setenv("DISPLAY", server_->name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  }

  // The X server's display name; empty without one.
  std::string display() const { return server_ ? server_->name() : std::string(); }
  // Whether a window manager manages the display's windows.
  bool managed() const { return manager_ && manager_->ready(); }

 private:
  std::unique_ptr<corv::testing::PrivateXServer> server_;
  std::unique_ptr<XWindowManager> manager_;
};

}  // namespace prefpane::testing
