#include "Platform/ipc/BusDriver.h"

#include <poll.h>

#include <sdbus-c++/sdbus-c++.h>

#include "Platform/runloop/LibraryDispatch.h"

namespace ipc {

BusDriver::BusDriver(sdbus::IConnection& connection, runloop::RunLoop& loop,
                     std::function<void(const std::string&)> onFailure)
    : connection_(connection), loop_(loop), onFailure_(std::move(onFailure)) {}

BusDriver::~BusDriver() {
  if (fdSource_) fdSource_->cancel();
  if (timer_) timer_->cancel();
}

void BusDriver::refresh() {
  if (failed_) return;
  if (processing_) return;  // called from a connection callback: the outer pass re-arms
  processing_ = true;
  try {
    {
      // The callbacks it runs are served under the connection's lock.
      runloop::LibraryDispatch dispatch;
      while (connection_.processPendingRequest()) {
      }
    }
    processing_ = false;
    watch();
  } catch (const std::exception& error) {
    processing_ = false;
    fail(error.what());
  }
}

void BusDriver::rearm() {
  if (failed_) return;
  try {
    watch();
  } catch (const std::exception& error) {
    fail(error.what());
  }
}

void BusDriver::watch() {
  auto poll = connection_.getEventLoopPollData();
  unsigned events = 0;
  if (poll.events & POLLIN) events |= runloop::kReadable;
  if (poll.events & POLLOUT) events |= runloop::kWritable;
  if (!fdSource_ || poll.fd != watchedFd_ || events != watchedEvents_) {
    if (fdSource_) fdSource_->cancel();
    watchedFd_ = poll.fd;
    watchedEvents_ = events;
    fdSource_ = loop_.addFd(poll.fd, events, [this](unsigned) { refresh(); });
  }

  // The connection's timeout is absolute on CLOCK_MONOTONIC; the loop's clock may be a
  // fake one, so the timer is armed with the relative delay.
  const bool timerSpent = timer_ && !timer_->active();
  if (poll.timeout_usec != watchedTimeout_ || timerSpent || !timer_) {
    if (timer_) timer_->cancel();
    timer_.reset();
    watchedTimeout_ = poll.timeout_usec;
    if (auto relative = poll.getRelativeTimeout()) {
      timer_ = loop_.addTimer(std::max(*relative, std::chrono::microseconds::zero()), [this] { refresh(); });
    }
  }
}

void BusDriver::fail(const std::string& why) {
  failed_ = true;
  if (fdSource_) fdSource_->cancel();
  if (timer_) timer_->cancel();
  if (onFailure_) onFailure_(why);
}

}  // namespace ipc
