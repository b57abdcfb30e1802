#pragma once
// A restartable one-shot countdown: when it runs out, the balloon pops (runs its block, or
// calls its target). Bouncing starts the countdown again from its full length, before or
// after it popped; so a balloon bounced on every event of a burst pops once the burst has
// been quiet for one countdown.
//
// The countdown runs on the timers of the run loop it is handed, so tests drive it on a
// fake clock. Freeing the balloon cancels a countdown still running.

#include <functional>
#include <memory>

#include "Platform/runloop/RunLoop.h"

class QBBalloon {
 public:
  using Pop = std::function<void()>;

  // A running balloon whose pop runs the block; none when the countdown is not positive or
  // there is no block.
  static std::unique_ptr<QBBalloon> balloonWithCountdownPop(double countdown, Pop pop, runloop::RunLoop& loop);
  // A running balloon that calls `selector` on `target`, which it does not own (the owner
  // frees the balloon first); none when the countdown is not positive, the target or the
  // selector is missing.
  template <class Target>
  static std::unique_ptr<QBBalloon> balloonWithCountdownTargetSelector(double countdown, Target* target,
                                                                       void (Target::*selector)(),
                                                                       runloop::RunLoop& loop) {
    if (!target || !selector) return nullptr;
    return make(countdown, {}, [target, selector] { (target->*selector)(); }, loop);
  }

  ~QBBalloon();
  QBBalloon(const QBBalloon&) = delete;
  QBBalloon& operator=(const QBBalloon&) = delete;

  // Starts the countdown again from its full length.
  void bounce();
  // Runs the pop (block form); the target form's countdown calls the target directly.
  void fire();

  double countdown() const { return countdown_; }
  bool isCounting() const { return timer_ && timer_->active(); }

 private:
  QBBalloon(double countdown, Pop pop, Pop targetCall, runloop::RunLoop& loop);
  static std::unique_ptr<QBBalloon> make(double countdown, Pop pop, Pop targetCall, runloop::RunLoop& loop);

  double countdown_;
  Pop pop_;
  Pop targetCall_;
  runloop::RunLoop& loop_;
  runloop::SourceRef timer_;
  // Cleared on release, so a pop already under way on the loop finds the balloon gone.
  std::shared_ptr<QBBalloon*> self_;
};
