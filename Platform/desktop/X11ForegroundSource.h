#pragma once
// The application in front on an X11 desktop (see ForegroundSource.h). Watches the root
// window's _NET_ACTIVE_WINDOW through the display connection's descriptor on the loop
// given to start(), and tells a switch when the application of the active window is another
// (FrontApplicationNews), not at each notice of the property. When the server goes away, or none answers at the start, it
// watches the server that answers on the display next (X11ServerReturn), and tells the
// application in front there as a switch.

#include <memory>
#include <string>

#include "Platform/desktop/ApplicationIdentity.h"
#include "Platform/desktop/ForegroundSource.h"
#include "Platform/desktop/X11ServerReturn.h"

namespace desktop {

class X11ForegroundSource : public ForegroundSource {
 public:
  // `display` empty: $DISPLAY. Applications are named through `identity`, which outlives
  // the source.
  X11ForegroundSource(std::string display, ApplicationIdentity& identity);
  ~X11ForegroundSource() override;

  bool start(runloop::RunLoop& loop, std::function<void()> switched) override;
  void stop() override;
  std::optional<ForegroundApplication> activeApplication() override;

 private:
  struct Connection;
  bool open();
  // The connection's server went away: its watch ends and the display is watched for the next.
  void serverLost();
  void followServer();
  // Tells a switch when the application in front now is news.
  void tellWhenSwitched();

  std::string displayName_;
  ApplicationIdentity& identity_;
  runloop::RunLoop* loop_ = nullptr;
  std::function<void()> switched_;
  std::unique_ptr<Connection> connection_;
  X11ServerReturn serverReturn_;
  FrontApplicationNews news_;
};

}  // namespace desktop
