#include "Platform/log/RunLoopLineLimiter.h"

#include <functional>
#include <utility>

#include "Platform/runloop/RunLoop.h"

namespace platform_log {

RunLoopLineLimiter::RunLoopLineLimiter(std::chrono::steady_clock::duration interval)
    : LogRateLimiter(
          interval,
          [] {
            const runloop::RunLoop* loop = runloop::RunLoop::current();
            return loop ? loop->now() : std::chrono::steady_clock::now();
          },
          // A line held on a thread without a loop waits for the source's next line.
          [](std::chrono::steady_clock::duration delay, std::function<void()> task) {
            if (runloop::RunLoop* loop = runloop::RunLoop::current())
              loop->addTimer(std::chrono::duration_cast<runloop::Duration>(delay), std::move(task));
          }) {}

}  // namespace platform_log
