#pragma once
// The active window of an X11 desktop (EWMH): the root window's _NET_ACTIVE_WINDOW, that
// window's _NET_WM_PID, WM_CLASS and _NET_WM_NAME (WM_NAME when it has none). The display
// connection is opened on first use and kept; one thread asks.

#include <memory>
#include <string>

#include "Mac/Daemon/plugins/FrontWindowTitleSource.h"

namespace agent {

class X11FrontWindowTitleSource : public FrontWindowTitleSource {
 public:
  // `display` empty: $DISPLAY.
  explicit X11FrontWindowTitleSource(std::string display = {});
  ~X11FrontWindowTitleSource() override;

  std::optional<FrontWindow> frontWindow() override;

 private:
  struct Connection;
  std::string displayName_;
  std::unique_ptr<Connection> connection_;
  bool reportedMissingDisplay_ = false;
};

}  // namespace agent
