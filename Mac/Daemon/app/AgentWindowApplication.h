#pragma once
// The agent's Qt application: its windows (notices, prompts, the status item's menus)
// live on the main thread, whose loop is Qt's. Made first in main() and kept for the
// agent's whole life. On X11 the windows reach their display through a relay of their own,
// so that the display going away ends only the windows, not the agent with them; once a
// server answers on the display again, or on another display the session names, the
// application is made anew through a new relay and the windows that were up open there
// again, as the ones shown later do.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/runloop/RunLoop.h"

class QApplication;
namespace desktop {
class X11DisplayRelay;
}
namespace runloop {
class QtMainLoop;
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

  // Looks at the relayed display on `loop` (the main one, running Qt's loop) every
  // `interval`: once its server went away and another answers there, or a server answers
  // on a display the session named (displayNamed()), the application is replaced and the
  // windows follow that display from then on. Nothing on a display without a relay.
  void followDisplay(runloop::QtMainLoop& loop, runloop::Duration interval);
  // The session names the display its services use (a new graphical session's): followed
  // at the next look where a server answers there; one still served is left for it once.
  void displayNamed(const std::string& display);
  // `ask` runs at each look that finds the display lost and no server to follow, to have
  // the session name its display again (the answer comes through displayNamed()). Empty: none.
  void askForDisplayWith(std::function<void()> ask);

 private:
  void reopenThrough(std::unique_ptr<desktop::X11DisplayRelay> next);
  void speakTheSessionsLanguage();  // the toolkit's translations, for each application made

  int& argc_;
  char** argv_;
  std::string display_;  // the relayed display
  std::optional<std::string> announced_;  // the display the session named last, until followed
  std::function<void()> askForDisplay_;
  std::unique_ptr<desktop::X11DisplayRelay> relay_;  // outlives the application's connection
  std::unique_ptr<QApplication> application_;
  runloop::SourceRef follower_;
  bool replacing_ = false;
};

}  // namespace agent
