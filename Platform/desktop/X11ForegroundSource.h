#pragma once
// The application in front on an X11 desktop (see ForegroundSource.h). Watches the root
// window's _NET_ACTIVE_WINDOW through the display connection's descriptor on the loop
// given to start().

#include <memory>
#include <string>

#include "Platform/desktop/ApplicationIdentity.h"
#include "Platform/desktop/ForegroundSource.h"

namespace desktop {

class X11ForegroundSource : public ForegroundSource {
 public:
  // `display` empty: $DISPLAY.
  explicit X11ForegroundSource(std::string display = {}, ApplicationIdentity& identity = sharedApplicationIdentity());
  ~X11ForegroundSource() override;

  bool start(runloop::RunLoop& loop, std::function<void()> switched) override;
  void stop() override;
  std::optional<ForegroundApplication> activeApplication() override;

 private:
  struct Connection;
  std::string displayName_;
  ApplicationIdentity& identity_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace desktop
