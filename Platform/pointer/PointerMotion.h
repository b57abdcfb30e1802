#pragma once
// Every movement of the desktop's pointer, as a watcher on a run loop of its own sees it:
// the new position (desktop pixels, origin at the top left of the whole desktop, y growing
// downwards), when it happened (CLOCK_MONOTONIC, nanoseconds) and the monitor that holds
// it. Moves made with a button held are not reported (only plain moves count).
//
// Implementations: X11PointerMotion (XInput2 raw motion on the root window) and
// ScriptedPointerMotion (tests: moves with the times the test gives).

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/pointer/Screens.h"
#include "Platform/runloop/RunLoop.h"

namespace pointing {

struct PointerMove {
  double x = 0;
  double y = 0;
  std::uint64_t nanoseconds = 0;
  // The monitor holding the point; nullopt when none does.
  std::optional<Monitor> display;
};

// The first of `monitors` whose area holds (x, y).
std::optional<Monitor> monitorAt(const std::vector<Monitor>& monitors, double x, double y);

class PointerMotion {
 public:
  using MoveHandler = std::function<void(const PointerMove&)>;
  // The watch ended for good (its desktop went away); `why` for the log.
  using LostHandler = std::function<void(const std::string& why)>;

  virtual ~PointerMotion() = default;
  // On `loop`'s thread: from now on every move reaches `onMove` there. False when there is
  // nothing to watch (no desktop); `why` then says why.
  virtual bool watch(runloop::RunLoop& loop, MoveHandler onMove, LostHandler onLost, std::string& why) = 0;
  // On the same thread: no handler runs after it returns.
  virtual void unwatch() = 0;
};

// Moves as the test makes them, handed to the watching loop in order.
class ScriptedPointerMotion : public PointerMotion {
 public:
  explicit ScriptedPointerMotion(std::vector<Monitor> monitors = {}) : monitors_(std::move(monitors)) {}

  bool watch(runloop::RunLoop& loop, MoveHandler onMove, LostHandler onLost, std::string& why) override;
  void unwatch() override;

  // From any thread: a move to (x, y) at `nanoseconds`; false while nobody watches.
  bool move(double x, double y, std::uint64_t nanoseconds);
  // From any thread: the watch ends as when the desktop goes away.
  void lose(const std::string& why);
  bool watching() const;
  // Makes the next watch fail.
  void refuse(const std::string& why);

 private:
  // Under mutex_: `deliver` runs on the watching loop unless the watch changed meanwhile.
  void postToWatch(std::function<void(ScriptedPointerMotion&)> deliver);

  mutable std::mutex mutex_;
  std::vector<Monitor> monitors_;
  runloop::RunLoop* loop_ = nullptr;
  MoveHandler onMove_;
  LostHandler onLost_;
  std::string refusal_;
  // Bumped by every watch and unwatch: a move queued for an earlier watch is dropped.
  std::uint64_t generation_ = 0;
};

}  // namespace pointing
