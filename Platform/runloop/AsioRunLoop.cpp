#include "Platform/runloop/AsioRunLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace runloop {

namespace asio = boost::asio;

namespace {

// What a source needs from its loop; detach() runs when the loop goes away first.
class AsioSource : public Source {
 public:
  virtual void detach() = 0;
};

}  // namespace

struct AsioRunLoop::Core {
  asio::io_context io{1};
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keepAlive;
  std::atomic<bool> stopRequested{false};
  std::atomic<std::thread::id> runner{};

  std::mutex hookMutex;
  std::shared_ptr<const std::function<void()>> beforeWaiting;

  std::mutex sourcesMutex;
  std::vector<std::weak_ptr<AsioSource>> sources;
  size_t liveAtLastPrune = 0;

  bool onLoopThread() const { return runner.load(std::memory_order_acquire) == std::this_thread::get_id(); }

  void remember(const std::shared_ptr<AsioSource>& source) {
    std::lock_guard lock(sourcesMutex);
    if (sources.size() >= 2 * liveAtLastPrune + 16) {
      std::erase_if(sources, [](const auto& weak) { return weak.expired(); });
      liveAtLastPrune = sources.size();
    }
    sources.push_back(source);
  }
};

namespace {

using Core = AsioRunLoop::Core;

// Cross-thread cancels go through the loop; the mutex orders them against detach().
class LoopBound {
 protected:
  explicit LoopBound(Core& core) : core_(&core) {}

  // Runs `action` on the loop's thread (at once when already there). Returns false
  // when the loop is gone.
  template <typename Self, typename Action>
  bool onLoop(const std::shared_ptr<Self>& self, Action action) {
    std::lock_guard lock(mutex_);
    if (core_ == nullptr) return false;
    if (core_->onLoopThread()) {
      action(*self);
    } else {
      asio::post(core_->io, [self, action]() mutable {
        std::lock_guard lock(self->mutex_);
        if (self->core_ != nullptr) action(*self);
      });
    }
    return true;
  }

  std::mutex mutex_;
  Core* core_;
};

class TimerSource final : public AsioSource, public LoopBound, public std::enable_shared_from_this<TimerSource> {
 public:
  TimerSource(Core& core, std::function<void()> callback, Duration repeat)
      : LoopBound(core), timer_(std::in_place, core.io), callback_(std::move(callback)), repeat_(repeat) {}

  void start(Duration delay) {
    timer_->expires_after(delay);
    arm();
  }

  void cancel() override {
    if (!active_.exchange(false)) return;
    onLoop(shared_from_this(), [](TimerSource& self) { self.timer_->cancel(); });
  }

  bool active() const override { return active_.load(std::memory_order_acquire); }

  void detach() override {
    std::lock_guard lock(mutex_);
    active_ = false;
    core_ = nullptr;
    timer_.reset();
  }

 private:
  friend class LoopBound;

  void arm() {
    timer_->async_wait([self = shared_from_this()](const boost::system::error_code& error) { self->fired(error); });
  }

  void fired(const boost::system::error_code& error) {
    if (error || !active()) {
      callback_ = nullptr;
      return;
    }
    if (repeat_ <= Duration::zero()) active_ = false;
    callback_();
    if (!active()) {
      callback_ = nullptr;
      return;
    }
    // The next fire keeps the original rhythm; fires missed while the loop was busy
    // are skipped, not caught up.
    auto next = timer_->expiry() + repeat_;
    auto now = Clock::now();
    if (next <= now) next += ((now - next) / repeat_ + 1) * repeat_;
    timer_->expires_at(next);
    arm();
  }

  std::optional<asio::steady_timer> timer_;
  std::function<void()> callback_;  // touched on the loop's thread only
  const Duration repeat_;
  std::atomic<bool> active_{true};
};

class FdSource final : public AsioSource, public LoopBound, public std::enable_shared_from_this<FdSource> {
 public:
  // The loop watches its own duplicate of the descriptor: a cancel from another thread
  // takes effect on the loop's thread later, and by then the owner may already have
  // closed its descriptor (and the number may even be reused). The duplicate keeps the
  // reactor's registration valid until the loop lets it go.
  FdSource(Core& core, int fd, unsigned events, std::function<void(unsigned)> callback)
      : LoopBound(core), fd_(duplicate(fd)), ownsFd_(fd_ != fd), events_(events),
        descriptor_(std::in_place, core.io, fd_), callback_(std::move(callback)) {}

  ~FdSource() override { releaseDescriptor(); }

  void start() {
    if (events_ & kReadable) arm(asio::posix::descriptor_base::wait_read);
    if (events_ & kWritable) arm(asio::posix::descriptor_base::wait_write);
    if (!(events_ & (kReadable | kWritable))) arm(asio::posix::descriptor_base::wait_error);
  }

  void cancel() override {
    if (!active_.exchange(false)) return;
    onLoop(shared_from_this(), [](FdSource& self) { self.releaseDescriptor(); });
  }

  bool active() const override { return active_.load(std::memory_order_acquire); }

  void detach() override {
    std::lock_guard lock(mutex_);
    active_ = false;
    core_ = nullptr;
    releaseDescriptor();
    descriptor_.reset();
  }

 private:
  static int duplicate(int fd) {
    int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return own >= 0 ? own : fd;  // out of descriptors: watch the owner's one
  }

  void releaseDescriptor() {
    if (!descriptor_ || !descriptor_->is_open()) return;
    if (ownsFd_) {
      boost::system::error_code ignored;
      descriptor_->close(ignored);
    } else {
      // Never close the owner's descriptor.
      descriptor_->release();
    }
  }

  void arm(asio::posix::descriptor_base::wait_type wait) {
    ++pendingWaits_;
    descriptor_->async_wait(wait, [self = shared_from_this(), wait](const boost::system::error_code& error) {
      self->ready(error, wait);
    });
  }

  void ready(const boost::system::error_code& error, asio::posix::descriptor_base::wait_type wait) {
    --pendingWaits_;
    if (!error && active()) {
      // The reactor says "something happened"; poll(2) says exactly what holds now.
      if (unsigned revents = currentEvents()) callback_(revents);
      if (active()) {
        arm(wait);
        return;
      }
    }
    if (pendingWaits_ == 0) callback_ = nullptr;
  }

  unsigned currentEvents() const {
    pollfd entry{fd_, 0, 0};
    if (events_ & kReadable) entry.events |= POLLIN | POLLPRI;
    if (events_ & kWritable) entry.events |= POLLOUT;
    if (::poll(&entry, 1, 0) <= 0) return 0;
    unsigned revents = 0;
    if ((events_ & kReadable) && (entry.revents & (POLLIN | POLLPRI))) revents |= kReadable;
    if ((events_ & kWritable) && (entry.revents & POLLOUT)) revents |= kWritable;
    if (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) revents |= kHangup;
    return revents;
  }

  const int fd_;       // the descriptor the reactor watches
  const bool ownsFd_;  // fd_ is our duplicate, closed when the source is released
  const unsigned events_;
  std::optional<asio::posix::stream_descriptor> descriptor_;
  std::function<void(unsigned)> callback_;  // touched on the loop's thread only
  int pendingWaits_ = 0;
  std::atomic<bool> active_{true};
};

}  // namespace

AsioRunLoop::AsioRunLoop(WhenIdle whenIdle) : core_(std::make_shared<Core>()) {
  if (whenIdle == WhenIdle::kKeepRunning) core_->keepAlive.emplace(core_->io.get_executor());
}

AsioRunLoop::~AsioRunLoop() {
  std::vector<std::shared_ptr<AsioSource>> live;
  {
    std::lock_guard lock(core_->sourcesMutex);
    for (auto& weak : core_->sources)
      if (auto source = weak.lock()) live.push_back(std::move(source));
    core_->sources.clear();
  }
  for (auto& source : live) source->detach();
  core_->keepAlive.reset();
}

SourceRef AsioRunLoop::addFd(int fd, unsigned events, std::function<void(unsigned)> callback) {
  auto source = std::make_shared<FdSource>(*core_, fd, events, std::move(callback));
  core_->remember(source);
  source->start();
  return source;
}

SourceRef AsioRunLoop::addTimer(Duration delay, std::function<void()> callback, Duration repeat) {
  auto source = std::make_shared<TimerSource>(*core_, std::move(callback), repeat);
  core_->remember(source);
  source->start(delay);
  return source;
}

void AsioRunLoop::perform(std::function<void()> block) { asio::post(core_->io, std::move(block)); }

void AsioRunLoop::setBeforeWaiting(std::function<void()> hook) {
  auto shared = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
  std::lock_guard lock(core_->hookMutex);
  core_->beforeWaiting = std::move(shared);
}

void AsioRunLoop::run() {
  Core& core = *core_;
  CurrentScope scope(this);
  auto previousRunner = core.runner.exchange(std::this_thread::get_id());
  struct RunnerReset {
    Core& core;
    std::thread::id previous;
    ~RunnerReset() { core.runner.store(previous); }
  } reset{core, previousRunner};

  for (;;) {
    if (core.stopRequested.exchange(false)) return;
    core.io.restart();
    core.io.poll();
    if (core.stopRequested.exchange(false)) return;
    if (core.io.stopped()) return;  // nothing left
    std::shared_ptr<const std::function<void()>> hook;
    {
      std::lock_guard lock(core.hookMutex);
      hook = core.beforeWaiting;
    }
    if (hook) (*hook)();
    core.io.run_one();
  }
}

void AsioRunLoop::stop() {
  core_->stopRequested.store(true);
  core_->io.stop();
}

bool AsioRunLoop::isCurrent() const { return core_->onLoopThread(); }

TimePoint AsioRunLoop::now() const { return Clock::now(); }

}  // namespace runloop
