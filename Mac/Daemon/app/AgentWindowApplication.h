#pragma once
// The agent's Qt application: its windows (notices, prompts, the status item's menus)
// live on the main thread, whose loop is Qt's. Made first in main() and kept for the
// agent's whole life. On X11 the windows reach their display through a relay of their own,
// so that the display going away ends only the windows, not the agent with them.

#include <memory>

class QApplication;
namespace desktop {
class X11DisplayRelay;
}

namespace agent {

class AgentWindowApplication {
 public:
  // Chooses the window platform first (see windowPlatform()).
  AgentWindowApplication(int& argc, char** argv);
  ~AgentWindowApplication();

  // The platform the agent's windows use: the one the environment names, else the
  // session's display (X11, else Wayland), else off screen, so an agent started without a
  // display (a service before the desktop is up, a test) still runs.
  static const char* windowPlatform(const char* named, const char* x11Display, const char* waylandDisplay);

 private:
  std::unique_ptr<desktop::X11DisplayRelay> relay_;  // outlives the application's connection
  std::unique_ptr<QApplication> application_;
};

}  // namespace agent
