/*
 * Runs performed blocks, due timers and ready descriptors on the calling thread, with time read
 * from a FakeClock. addFd, addTimer and perform queue work in Core under its mutex and write to an
 * eventfd, so a run() blocked in poll(2) wakes and looks again. runOnce takes work out under the
 * mutex but calls it with the mutex released, since callbacks may themselves add, cancel or
 * perform. runUntilIdle, advance and run are loops around runOnce that differ in when they move
 * the clock and when they end.
 */
#include "Platform/runloop/ManualRunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace runloop {

namespace {

using TimerKey = std::pair<TimePoint, uint64_t>;

class ManualTimer;
class ManualFd;

}  // namespace

struct ManualRunLoop::Core {
  explicit Core(FakeClock& clock) : clock(clock), wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  ~Core() { ::close(wakeFd); }

  // The eventfd adds wakes up: three leave a count of 3, and one read in drainWake() takes it back
  // to 0. With EFD_NONBLOCK a read at 0 returns at once instead of hanging.
  void wake() const {
    uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeFd, &one, sizeof one);
  }
  void drainWake() const {
    uint64_t count;
    [[maybe_unused]] auto got = ::read(wakeFd, &count, sizeof count);
  }

  FakeClock& clock;
  const int wakeFd;
  std::atomic<bool> stopRequested{false};
  std::atomic<std::thread::id> runner{};

  mutable std::mutex mutex;
  std::deque<std::function<void()>> performs;
  std::map<TimerKey, std::shared_ptr<ManualTimer>> timers;
  uint64_t nextTimerSeq = 0;
  std::vector<std::shared_ptr<ManualFd>> fds;
  // Shared so that a runner can copy the pointer under the mutex and call the hook without it,
  // even if setBeforeWaiting() replaces the hook meanwhile.
  std::shared_ptr<const std::function<void()>> beforeWaiting;
};

namespace {

using Core = ManualRunLoop::Core;

class ManualTimer final : public Source {
 public:
  ManualTimer(std::weak_ptr<Core> core, std::function<void()> callback, Duration repeat)
      : core_(std::move(core)), callback_(std::move(callback)), repeat_(repeat) {}

  void cancel() override {
    if (!active_.exchange(false)) return;
    // Inside its own callback the timer is already out of the queue, so this stays false and
    // fire() drops the callback after it returns; clearing it here would destroy a running
    // function.
    bool wasQueued = false;
    if (auto core = core_.lock()) {
      std::lock_guard lock(core->mutex);
      wasQueued = core->timers.erase(key_) > 0;
    }
    // Taken out of the queue here, so no step is firing it: safe to let go.
    if (wasQueued) callback_ = nullptr;
  }

  bool active() const override { return active_.load(std::memory_order_acquire); }

  // Called with the core's mutex held.
  void schedule(Core& core, TimePoint due, const std::shared_ptr<ManualTimer>& self) {
    // The sequence number orders timers due at the same time and keeps keys unique, so a stale key
    // erases nothing.
    key_ = {due, core.nextTimerSeq++};
    core.timers.emplace(key_, self);
  }

  // Called by the step that took the timer out of the queue.
  void fire(Core& core, const std::shared_ptr<ManualTimer>& self) {
    // A cancel from another thread can land after the step took the timer, or just before fire()
    // queued it again.
    if (!active()) {
      callback_ = nullptr;
      return;
    }
    if (repeat_ <= Duration::zero()) active_ = false;
    callback_();
    if (active()) {
      std::lock_guard lock(core.mutex);
      // Counted from the due time, not from now: with delay and repeat of 10, a clock set from 0
      // to 35 gives fires for 10, 20 and 30 in three steps, and the next is due at 40.
      schedule(core, key_.first + repeat_, self);
    } else {
      callback_ = nullptr;
    }
  }

 private:
  // Weak because Core owns the queued timers; a source that outlives the loop finds it gone and
  // cancel() only clears the flag.
  std::weak_ptr<Core> core_;
  std::function<void()> callback_;
  const Duration repeat_;
  TimerKey key_{};  // guarded by the core's mutex
  std::atomic<bool> active_{true};
};

class ManualFd final : public Source {
 public:
  ManualFd(std::weak_ptr<Core> core, int fd, unsigned events, std::function<void(unsigned)> callback)
      : core_(std::move(core)), fd_(fd), events_(events), callback_(std::move(callback)) {}

  void cancel() override {
    if (!active_.exchange(false)) return;
    if (auto core = core_.lock()) {
      std::lock_guard lock(core->mutex);
      std::erase_if(core->fds, [this](const auto& fd) { return fd.get() == this; });
    }
  }

  bool active() const override { return active_.load(std::memory_order_acquire); }

  pollfd pollEntry() const {
    pollfd entry{fd_, 0, 0};
    if (events_ & kReadable) entry.events |= POLLIN | POLLPRI;
    if (events_ & kWritable) entry.events |= POLLOUT;
    return entry;
  }

  unsigned translate(short revents) const {
    unsigned result = 0;
    if ((events_ & kReadable) && (revents & (POLLIN | POLLPRI))) result |= kReadable;
    if ((events_ & kWritable) && (revents & POLLOUT)) result |= kWritable;
    // poll(2) reports these unasked, so even a source with no events set gets kHangup.
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) result |= kHangup;
    return result;
  }

  void dispatch(unsigned revents) {
    if (active() && revents != 0) callback_(revents);
  }

 private:
  std::weak_ptr<Core> core_;
  const int fd_;
  const unsigned events_;
  std::function<void(unsigned)> callback_;
  std::atomic<bool> active_{true};
};

// Marks the calling thread as the loop's for the duration of a step or run().
class RunnerScope {
 public:
  explicit RunnerScope(Core& core) : core_(core), previous_(core.runner.exchange(std::this_thread::get_id())) {}
  // run() nests each step inside its own scope; restoring the previous id keeps isCurrent() true
  // between steps.
  ~RunnerScope() { core_.runner.store(previous_); }

 private:
  Core& core_;
  std::thread::id previous_;
};

}  // namespace

ManualRunLoop::ManualRunLoop() : ownClock_(std::make_unique<FakeClock>()), core_(std::make_shared<Core>(*ownClock_)) {}

// The clock must outlive the loop, which keeps only a reference to it.
ManualRunLoop::ManualRunLoop(FakeClock& clock) : core_(std::make_shared<Core>(clock)) {}

ManualRunLoop::~ManualRunLoop() = default;

SourceRef ManualRunLoop::addFd(int fd, unsigned events, std::function<void(unsigned)> callback) {
  auto source = std::make_shared<ManualFd>(core_, fd, events, std::move(callback));
  {
    std::lock_guard lock(core_->mutex);
    core_->fds.push_back(source);
  }
  core_->wake();
  return source;
}

SourceRef ManualRunLoop::addTimer(Duration delay, std::function<void()> callback, Duration repeat) {
  auto source = std::make_shared<ManualTimer>(core_, std::move(callback), repeat);
  {
    std::lock_guard lock(core_->mutex);
    // A negative delay counts as zero, which makes the timer due at the current time.
    source->schedule(*core_, core_->clock.now() + std::max(delay, Duration::zero()), source);
  }
  core_->wake();
  return source;
}

void ManualRunLoop::perform(std::function<void()> block) {
  {
    std::lock_guard lock(core_->mutex);
    core_->performs.push_back(std::move(block));
  }
  core_->wake();
}

void ManualRunLoop::setBeforeWaiting(std::function<void()> hook) {
  auto shared = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
  std::lock_guard lock(core_->mutex);
  core_->beforeWaiting = std::move(shared);
}

size_t ManualRunLoop::runOnce() {
  Core& core = *core_;
  CurrentScope scope(this);
  RunnerScope runner(core);
  size_t ran = 0;

  // Blocks performed before this step; those they perform wait for the next one.
  size_t queued;
  {
    std::lock_guard lock(core.mutex);
    queued = core.performs.size();
  }
  for (size_t i = 0; i < queued; ++i) {
    std::function<void()> block;
    {
      std::lock_guard lock(core.mutex);
      if (core.performs.empty()) break;
      block = std::move(core.performs.front());
      core.performs.pop_front();
    }
    block();
    ++ran;
  }

  // Timers due now, each at most once per step.
  std::vector<TimerKey> due;
  auto now = core.clock.now();
  {
    std::lock_guard lock(core.mutex);
    for (auto& [key, timer] : core.timers) {
      if (key.first > now) break;
      due.push_back(key);
    }
  }
  for (const auto& key : due) {
    std::shared_ptr<ManualTimer> timer;
    {
      std::lock_guard lock(core.mutex);
      auto found = core.timers.find(key);
      if (found == core.timers.end()) continue;  // cancelled by an earlier callback
      timer = std::move(found->second);
      core.timers.erase(found);
    }
    bool wasActive = timer->active();
    timer->fire(core, timer);
    if (wasActive) ++ran;
  }

  // File descriptors ready now.
  std::vector<std::shared_ptr<ManualFd>> fds;
  {
    std::lock_guard lock(core.mutex);
    // The copy keeps each source alive and its index matched to entries while callbacks cancel or
    // add sources.
    fds = core.fds;
  }
  if (!fds.empty()) {
    std::vector<pollfd> entries;
    entries.reserve(fds.size());
    for (auto& fd : fds) entries.push_back(fd->pollEntry());
    if (::poll(entries.data(), entries.size(), 0) > 0) {
      for (size_t i = 0; i < fds.size(); ++i) {
        unsigned revents = fds[i]->translate(entries[i].revents);
        // An earlier callback in this step may have cancelled the source after the poll.
        if (revents != 0 && fds[i]->active()) {
          fds[i]->dispatch(revents);
          ++ran;
        }
      }
    }
  }
  return ran;
}

size_t ManualRunLoop::runUntilIdle() {
  size_t total = 0;
  for (;;) {
    size_t ran = runOnce();
    total += ran;
    if (ran != 0) continue;
    std::shared_ptr<const std::function<void()>> hook;
    {
      std::lock_guard lock(core_->mutex);
      hook = core_->beforeWaiting;
    }
    if (!hook) return total;
    {
      CurrentScope scope(this);
      RunnerScope runner(*core_);
      (*hook)();
    }
    // The hook may have added work; a step that then runs nothing ends the loop. A hook that
    // performs a block on every call would keep it from ending.
    ran = runOnce();
    total += ran;
    if (ran == 0) return total;
  }
}

// With a timer of delay and repeat 10 added at 0, advance(25) stops at 10 and 20, fires at each,
// finds the next due at 30 and leaves the clock at 25. Work already pending runs first, at the old
// time.
size_t ManualRunLoop::advance(Duration by) {
  Core& core = *core_;
  const TimePoint target = core.clock.now() + by;
  size_t total = runUntilIdle();
  for (;;) {
    TimePoint next;
    {
      std::lock_guard lock(core.mutex);
      if (core.timers.empty()) break;
      next = core.timers.begin()->first.first;
    }
    if (next > target) break;
    core.clock.set(next);
    total += runUntilIdle();
  }
  core.clock.set(target);
  return total + runUntilIdle();
}

void ManualRunLoop::run() {
  Core& core = *core_;
  CurrentScope scope(this);
  RunnerScope runner(core);
  for (;;) {
    // The exchange consumes the request: a stop() made before run() ends that run at once, not the
    // one after it.
    if (core.stopRequested.exchange(false)) return;
    if (runOnce() != 0) continue;
    if (core.stopRequested.exchange(false)) return;

    std::shared_ptr<const std::function<void()>> hook;
    {
      std::lock_guard lock(core.mutex);
      hook = core.beforeWaiting;
    }
    if (hook) (*hook)();

    std::vector<pollfd> entries;
    {
      std::lock_guard lock(core.mutex);
      // The hook or another thread may have queued a block since the step.
      if (!core.performs.empty()) continue;
      if (!core.timers.empty()) {
        core.clock.set(core.timers.begin()->first.first);
        continue;
      }
      if (core.fds.empty()) return;  // nothing left
      for (auto& fd : core.fds) entries.push_back(fd->pollEntry());
    }
    if (core.stopRequested.load()) continue;
    // The results are not read: the poll only ends the wait, and the next step polls again with a
    // zero timeout.
    entries.push_back(pollfd{core.wakeFd, POLLIN, 0});
    ::poll(entries.data(), entries.size(), -1);
    core.drainWake();
  }
}

void ManualRunLoop::stop() {
  // Stored before the wake, so a run() woken by it finds the flag set.
  core_->stopRequested.store(true);
  core_->wake();
}

bool ManualRunLoop::isCurrent() const { return core_->runner.load() == std::this_thread::get_id(); }

TimePoint ManualRunLoop::now() const { return core_->clock.now(); }

FakeClock& ManualRunLoop::clock() { return core_->clock; }

size_t ManualRunLoop::pendingPerforms() const {
  std::lock_guard lock(core_->mutex);
  return core_->performs.size();
}

// A timer whose callback is running is out of the queue and not counted.
size_t ManualRunLoop::activeTimers() const {
  std::lock_guard lock(core_->mutex);
  return core_->timers.size();
}

size_t ManualRunLoop::activeFdSources() const {
  std::lock_guard lock(core_->mutex);
  return core_->fds.size();
}

}  // namespace runloop
