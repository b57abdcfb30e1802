#pragma once
// Workspace on an X server: each call opens the display, reads the root window's EWMH
// properties, sends the request and closes the display.

#include <string>

#include "Platform/desktop/Workspace.h"

namespace desktop {

class X11Workspace : public Workspace {
 public:
  // display: an X display name; empty: $DISPLAY.
  explicit X11Workspace(std::string display = {}) : display_(std::move(display)) {}
  bool toggleShowingDesktop() override;
  bool switchDesktopBy(int delta) override;

 private:
  std::string display_;
};

}  // namespace desktop
