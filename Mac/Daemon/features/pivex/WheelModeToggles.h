#pragma once
// The wheel-mode switch's presses for one wheel, one at a time: a toggle asked for while
// another still waits for the device starts once that one has ended, so that each press
// acts on the mode the one before left on the wheel. Nothing else of the device waits for
// them. Main loop only. Toggles still waiting when the object goes are dropped; the one
// under way may still call its end, which then does nothing.

#include <deque>
#include <functional>
#include <memory>

class WheelModeToggles {
 public:
  // Called once by a toggle when it has ended, whatever the device answered.
  using Ended = std::function<void()>;
  using Toggle = std::function<void(Ended ended)>;

  // Starts the toggle now when none is under way, else after those asked for before it.
  void run(Toggle toggle);
  // Whether a toggle is under way.
  bool busy() const { return queue_->running; }

 private:
  struct Queue {
    bool running = false;
    std::deque<Toggle> waiting;
  };
  static void startNext(const std::shared_ptr<Queue>& queue);

  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};
