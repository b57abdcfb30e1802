#pragma once
// The screens as the Qt application's platform reports them: on a Wayland session, the
// compositor's outputs (Qt's wayland platform), where there is no X server to ask. Made on
// the Qt application's thread; answers from any thread from a copy it keeps up to date as
// screens come, go and change. Monitors are in device pixels (Qt's geometry times the
// screen's pixel ratio), as RandR reports them on X11. A Wayland client is never told
// where the pointer is on the desktop: pointerPosition() has no answer.

#include <memory>
#include <mutex>
#include <vector>

#include "Platform/pointer/Screens.h"

class QObject;

namespace pointing {

class QtScreens : public Screens {
 public:
  // Needs a QGuiApplication; call on its thread.
  QtScreens();
  ~QtScreens() override;

  std::optional<Position> pointerPosition() override;
  std::vector<Monitor> monitors() override;

 private:
  void refresh();

  std::mutex mutex_;
  std::vector<Monitor> monitors_;
  std::unique_ptr<QObject> context_;
};

// The screens of this session: the X server's where there is one ($DISPLAY), else those
// of the running Qt application's platform when it shows on a desktop, else the X
// source, which answers that there are none. Call on the Qt application's thread.
std::shared_ptr<Screens> sessionScreens();

}  // namespace pointing
