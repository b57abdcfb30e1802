#pragma once
// The window in front as the browser plug-ins see it: the process that owns it, its
// window class and its title (a browser puts its active tab's title there).
//
// Implementations: X11FrontWindowTitleSource (the agent) and FakeFrontWindowTitleSource
// (tests).

#include <sys/types.h>

#include <optional>
#include <string>

namespace agent {

struct FrontWindow {
  pid_t pid = 0;
  std::string windowClass;  // WM_CLASS's class name; the agent's bundle identifier
  std::string instanceName; // WM_CLASS's instance name
  std::string title;        // UTF-8
};

class FrontWindowTitleSource {
 public:
  virtual ~FrontWindowTitleSource() = default;
  // None when no window is active or the desktop cannot be asked.
  virtual std::optional<FrontWindow> frontWindow() = 0;
};

class FakeFrontWindowTitleSource : public FrontWindowTitleSource {
 public:
  std::optional<FrontWindow> frontWindow() override { return front; }
  std::optional<FrontWindow> front;
};

}  // namespace agent
