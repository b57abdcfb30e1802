/*
 * Holds one repeating source on the loop and guards it with a mutex, so that Start, Stop and
 * IsRunning can come from different threads.
 */
#include "Platform/net/Timer.h"

namespace net {

Timer::Timer(runloop::RunLoop& loop, std::function<void()> alarm)
    : loop_(loop), alarm_(std::make_shared<std::function<void()>>(std::move(alarm))) {}

Timer::~Timer() { Stop(); }

void Timer::Start(runloop::Duration period) {
  std::lock_guard lock(mutex_);
  if (source_ && source_->active()) return;
  // The callback holds its own reference to the alarm, not to the timer.
  source_ = loop_.addTimer(period, [alarm = alarm_] { (*alarm)(); }, period);
}

void Timer::Stop() {
  runloop::SourceRef source;
  {
    std::lock_guard lock(mutex_);
    source = std::move(source_);
  }
  if (source) source->cancel();
}

bool Timer::IsRunning() const {
  std::lock_guard lock(mutex_);
  return source_ && source_->active();
}

}  // namespace net
