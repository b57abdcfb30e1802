#include "Platform/desktop/X11ServerReturn.h"

#include <utility>

namespace desktop {

void X11ServerReturn::follow(runloop::RunLoop& loop, std::function<bool()> reopen) {
  if (following_) return;
  following_ = true;
  if (timer_) timer_->cancel();
  timer_ = loop.addTimer(
      kInterval,
      [this, reopen = std::move(reopen)] {
        if (!following_ || !reopen()) return;
        following_ = false;
        timer_->cancel();  // kept until the next follow(): this is its own callback
      },
      kInterval);
}

void X11ServerReturn::stop() {
  following_ = false;
  if (timer_) timer_->cancel();  // kept: a stop may come from within the look itself
}

}  // namespace desktop
