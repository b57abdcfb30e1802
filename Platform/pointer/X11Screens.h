#pragma once
// The screens of an X11 desktop (see Screens.h): the pointer from XQueryPointer on the
// root window, the monitors from RandR (XRRGetMonitors, active ones only). The connection
// opens on the first question, is shared by the threads that ask, and is opened again
// after its server went away.

#include <memory>
#include <mutex>
#include <string>

#include "Platform/desktop/X11Display.h"
#include "Platform/pointer/Screens.h"

namespace pointing {

// The active monitors of `display`'s root window, from RandR; inside the connection's use().
std::vector<Monitor> readX11Monitors(::Display* display);

class X11Screens : public Screens {
 public:
  // `display` empty: $DISPLAY.
  explicit X11Screens(std::string display = {});
  ~X11Screens() override;

  std::optional<Position> pointerPosition() override;
  std::vector<Monitor> monitors() override;

 private:
  // The live connection, opened when there is none; nullptr without a server. Under mutex_.
  desktop::X11Display* connection();

  std::string displayName_;
  std::mutex mutex_;
  std::unique_ptr<desktop::X11Display> display_;
};

}  // namespace pointing
