#include "Platform/ipc/BusDriver.h"

#include <poll.h>
#include <time.h>

#include <sdbus-c++/sdbus-c++.h>

#include <limits>
#include <map>
#include <mutex>

#include "Platform/runloop/LibraryDispatch.h"

namespace ipc {

namespace {

// The driver of each driven connection, for the servers that hold its reading. Each entry
// is used on its driver's thread only; the lock guards the map, which the drivers of other
// threads change.
std::mutex driversLock;
std::map<const sdbus::IConnection*, BusDriver*>& drivers() {
  static std::map<const sdbus::IConnection*, BusDriver*> byConnection;
  return byConnection;
}

BusDriver* driverOf(const sdbus::IConnection& connection) {
  std::lock_guard lock(driversLock);
  const auto found = drivers().find(&connection);
  return found == drivers().end() ? nullptr : found->second;
}

}  // namespace

BusDriver::BusDriver(sdbus::IConnection& connection, runloop::RunLoop& loop,
                     std::function<void(const std::string&)> onFailure)
    : connection_(connection), loop_(loop), onFailure_(std::move(onFailure)) {
  std::lock_guard lock(driversLock);
  drivers()[&connection_] = this;
}

BusDriver::~BusDriver() {
  {
    std::lock_guard lock(driversLock);
    const auto found = drivers().find(&connection_);
    if (found != drivers().end() && found->second == this) drivers().erase(found);
  }
  if (fdSource_) fdSource_->cancel();
  if (timer_) timer_->cancel();
  if (resume_) resume_->cancel();
}

void BusDriver::holdReading(sdbus::IConnection& connection) {
  if (BusDriver* driver = driverOf(connection)) {
    if (driver->readingHolds_++ == 0 && !driver->processing_) driver->rearm();
  }
}

void BusDriver::releaseReading(sdbus::IConnection& connection) {
  BusDriver* driver = driverOf(connection);
  if (!driver || driver->readingHolds_ == 0 || --driver->readingHolds_ > 0) return;
  // Within a pass, the pass reads on; outside, the next turn of the loop does, so that the
  // caller (maybe amid its own state) is not entered by the calls read now.
  if (driver->processing_ || driver->failed_) return;
  if (driver->resume_) driver->resume_->cancel();
  driver->resume_ = driver->loop_.addTimer(runloop::Duration::zero(), [driver] { driver->refresh(); });
}

void BusDriver::refresh() {
  if (readingHolds_ > 0) return rearm();  // held: the watch and the timer take it on
  process(false);
}

// A held connection's pass is one step of the bus library, taken only where that step
// writes (the connection has something to send and may now) or ends a timed-out call (one
// is due): the library does either before it reads, and takes at most one message in
// after it.
void BusDriver::woken(bool byTimer, unsigned readiness) {
  if (readingHolds_ == 0) return process(false);
  const auto poll = connection_.getEventLoopPollData();
  bool due = false;
  if (byTimer) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const auto nowUsec = std::uint64_t(now.tv_sec) * 1000000u + std::uint64_t(now.tv_nsec) / 1000u;
    due = poll.timeout_usec != 0 && poll.timeout_usec <= nowUsec;
  } else {
    due = (readiness & runloop::kWritable) && (poll.events & POLLOUT);
  }
  if (due)
    process(true);
  else
    rearm();
}

void BusDriver::process(bool once) {
  if (failed_) return;
  if (processing_) return;  // called from a connection callback: the outer pass re-arms
  processing_ = true;
  try {
    {
      // The callbacks it runs are served under the connection's lock.
      runloop::LibraryDispatch dispatch;
      if (once)
        connection_.processPendingRequest();
      else
        while (readingHolds_ == 0 && connection_.processPendingRequest()) {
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
  const bool held = readingHolds_ > 0;
  unsigned events = 0;
  if ((poll.events & POLLIN) && !held) events |= runloop::kReadable;
  if (poll.events & POLLOUT) events |= runloop::kWritable;
  if (events == 0) {
    if (fdSource_) fdSource_->cancel();
    fdSource_.reset();
    watchedFd_ = -1;
    watchedEvents_ = 0;
  } else if (!fdSource_ || poll.fd != watchedFd_ || events != watchedEvents_) {
    if (fdSource_) fdSource_->cancel();
    watchedFd_ = poll.fd;
    watchedEvents_ = events;
    fdSource_ = loop_.addFd(poll.fd, events, [this](unsigned readiness) { woken(false, readiness); });
  }

  // A held connection's timeout of zero says that messages read already wait: they wait
  // for the hold's end. Its reply timeouts still fire.
  if (held && poll.timeout_usec == 0) poll.timeout_usec = std::numeric_limits<std::uint64_t>::max();
  // The connection's timeout is absolute on CLOCK_MONOTONIC; the loop's clock may be a
  // fake one, so the timer is armed with the relative delay.
  const bool timerSpent = timer_ && !timer_->active();
  if (poll.timeout_usec != watchedTimeout_ || timerSpent || !timer_) {
    if (timer_) timer_->cancel();
    timer_.reset();
    watchedTimeout_ = poll.timeout_usec;
    if (auto relative = poll.getRelativeTimeout()) {
      timer_ = loop_.addTimer(std::max(*relative, std::chrono::microseconds::zero()), [this] { woken(true, 0); });
    }
  }
}

void BusDriver::fail(const std::string& why) {
  failed_ = true;
  if (fdSource_) fdSource_->cancel();
  if (timer_) timer_->cancel();
  if (resume_) resume_->cancel();
  if (onFailure_) onFailure_(why);
}

}  // namespace ipc
