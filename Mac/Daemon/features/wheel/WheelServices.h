#pragma once
// What a wheel handler needs of the agent beyond its own filters: an output for the scroll
// events it makes, one of its own (the agent's injector keeps the remainders and the
// direction of the scrolls it posts, so two handlers never share one), whether Shift is
// held now (a held Shift turns a vertical wheel horizontal), whether Option is (held over
// Photoshop it makes the wheel's lines finer) and the clock its posts and filters are timed
// by. Beside these, what the handlers made over one set of services share of their posts:
// the time of the last post and the smoothed wheel speed, so that the agent's wheels time
// their posts against each other and another set's handlers start afresh. The agent's
// composition makes
// the agent's (DesktopWheelServices.h) and hands it to the device objects with their wiring,
// whose feature implementations make handlers over it, and to the actions in their context;
// a test hands its own.
//
// Main thread only, as the handlers are.

#include <cstdint>
#include <functional>

#include "Mac/Daemon/features/wheel/QBWheelClock.h"

// One scroll event as the injector receives it.
struct WheelScrollPost {
  double x = 0, y = 0, xInches = 0, yInches = 0;
  int scrollPhase = 0;
  std::uint64_t timestamp = 0;
  double yFixedLineFactor = 1.0;
};

// Where one handler's scroll events go.
using WheelScrollSink = std::function<void(const WheelScrollPost&)>;

class WheelServices {
 public:
  virtual ~WheelServices() = default;

  // A new output for one handler; never empty.
  virtual WheelScrollSink newScrollOutput() = 0;
  // Whether Shift is held now.
  virtual bool shiftHeld() = 0;
  // Whether Option (Alt) is held now.
  virtual bool optionHeld() = 0;
  // The up time of the handlers and their filters; it outlives the handlers.
  virtual const QBWheelClock& clock() const = 0;

  // What the handlers over these services share of their posts (none posted: zeros).
  struct PostState {
    std::uint64_t lastPost = 0;
    double smoothed = 0;
  };
  PostState& postState() { return postState_; }
  const PostState& postState() const { return postState_; }

 private:
  PostState postState_;
};
