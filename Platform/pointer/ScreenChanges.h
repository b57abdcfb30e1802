#pragma once
// Notice of a changed desktop: one call each time the list of monitors (their places,
// sizes, or which one is primary) has changed, on the watcher's own thread.
//
// Implementations: X11ScreenChanges (RandR screen and CRTC events).

#include <functional>

namespace pointing {

class ScreenChanges {
 public:
  using Callback = std::function<void()>;
  virtual ~ScreenChanges() = default;
};

}  // namespace pointing
