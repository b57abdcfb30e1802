#include "Platform/runloop/QtMainLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <climits>
#include <mutex>
#include <vector>

namespace runloop {
namespace {

// Qt's timers count whole milliseconds in an int: a delay is rounded up (a timer never
// fires before its time) and capped at the longest one Qt takes.
int qtMilliseconds(Duration d) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  if (ms <= 0) return 0;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

// What a source shares between the caller's threads and the loop's: the Qt objects are
// made, used and deleted on the loop's thread only; `active` may be read anywhere.
class QtMainLoopSource : public Source, public std::enable_shared_from_this<QtMainLoopSource> {
 public:
  QtMainLoopSource(QtMainLoop& loop, QObject* context) : loop_(loop.performed()), context_(context) {}

  void cancel() final {
    active_ = false;
    if (loop_->onOwnThread()) {
      release();
    } else {
      loop_->perform([self = shared_from_this()] { self->release(); });
    }
  }
  bool active() const final { return active_; }

  // Makes the Qt objects on the loop's thread (at once when called there).
  void start() {
    if (loop_->onOwnThread()) {
      attach();
    } else {
      loop_->perform([self = shared_from_this()] { self->attach(); });
    }
  }

  // On the loop's thread, outside every callback, while the application is replaced:
  // deletes the Qt objects and keeps what makes them again.
  virtual void detach() = 0;
  // After the replacement: makes them again on the new application's dispatcher.
  void reattach() {
    if (attached_) attach();
  }

 protected:
  // On the loop's thread, while the source is active.
  virtual void make(QObject* context) = 0;
  // On the loop's thread: stops and deletes what make() made.
  virtual void release() = 0;

  std::atomic<bool> active_{true};
  bool attached_ = false;  // on the loop's thread: make() ran

 private:
  void attach() {
    if (!active_ || !context_) return;
    attached_ = true;
    make(context_);
  }
  std::shared_ptr<QtMainLoop::Performed> loop_;
  QPointer<QObject> context_;
};

namespace {

class TimerSource final : public QtMainLoopSource {
 public:
  TimerSource(QtMainLoop& loop, QObject* context, Duration delay, std::function<void()> callback, Duration repeat)
      : QtMainLoopSource(loop, context), delay_(delay), repeat_(repeat), callback_(std::move(callback)) {}

  void detach() override {
    if (!timer_) return;
    if (active_ && timer_->isActive()) {
      delay_ = timer_->remainingTimeAsDuration();
    } else {
      attached_ = false;  // fired and done, or cancelled
    }
    delete timer_.data();
    timer_.clear();
  }

 private:
  void make(QObject* context) override {
    timer_ = new QTimer(context);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    // The timer holds the source, so it runs on when the caller drops its reference.
    QObject::connect(timer_, &QTimer::timeout, timer_, [self = std::static_pointer_cast<TimerSource>(shared_from_this())] {
      self->fire();
    });
    timer_->start(qtMilliseconds(delay_));
  }
  void fire() {
    if (!active_) return;
    if (repeat_ > Duration::zero()) {
      timer_->start(qtMilliseconds(repeat_));
    } else {
      active_ = false;
    }
    // The callback may cancel the source, which releases the timer: keep it for the call.
    std::function<void()> callback = callback_;
    callback();
    if (!active_) release();
  }
  void release() override {
    if (!timer_) return;
    timer_->stop();
    timer_->disconnect();
    timer_->deleteLater();
    timer_.clear();
    callback_ = nullptr;
  }

  Duration delay_, repeat_;
  std::function<void()> callback_;
  QPointer<QTimer> timer_;
};

class FdSource final : public QtMainLoopSource {
 public:
  FdSource(QtMainLoop& loop, QObject* context, int fd, unsigned events, std::function<void(unsigned)> callback)
      : QtMainLoopSource(loop, context), fd_(fd), events_(events), callback_(std::move(callback)) {}

  void detach() override {
    for (QPointer<QSocketNotifier>& n : notifiers_) delete n.data();
    notifiers_.clear();
  }

 private:
  void make(QObject* context) override {
    // A hang-up or an error makes the descriptor readable to Qt: the read notifier is
    // there whatever was asked, and the events are read back with poll().
    add(context, QSocketNotifier::Read);
    if (events_ & kWritable) add(context, QSocketNotifier::Write);
  }
  void add(QObject* context, QSocketNotifier::Type type) {
    auto* notifier = new QSocketNotifier(fd_, type, context);
    auto self = std::static_pointer_cast<FdSource>(shared_from_this());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [self] { self->ready(); });
    notifiers_.push_back(notifier);
  }
  void ready() {
    if (!active_) return;
    pollfd entry{fd_, 0, 0};
    if (events_ & kReadable) entry.events |= POLLIN | POLLPRI;
    if (events_ & kWritable) entry.events |= POLLOUT;
    if (::poll(&entry, 1, 0) <= 0) return;
    unsigned revents = 0;
    if ((events_ & kReadable) && (entry.revents & (POLLIN | POLLPRI))) revents |= kReadable;
    if ((events_ & kWritable) && (entry.revents & POLLOUT)) revents |= kWritable;
    if (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) revents |= kHangup;
    if (revents == 0) return;
    std::function<void(unsigned)> callback = callback_;
    callback(revents);
  }
  void release() override {
    for (QPointer<QSocketNotifier>& n : notifiers_) {
      if (!n) continue;
      n->setEnabled(false);
      n->disconnect();
      n->deleteLater();
    }
    notifiers_.clear();
    callback_ = nullptr;
  }

  int fd_;
  unsigned events_;
  std::function<void(unsigned)> callback_;
  std::vector<QPointer<QSocketNotifier>> notifiers_;
};

}  // namespace

QtMainLoop::QtMainLoop()
    : performed_(std::make_shared<Performed>()),
      context_(std::make_unique<QObject>()),
      owner_(std::this_thread::get_id()) {
  performed_->owner = owner_;
  performed_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (performed_->wakeFd < 0) std::perror("QtMainLoop: no eventfd for performed blocks");
  attachLoopObjects();
}

// The loop's own Qt objects on the present application's dispatcher.
void QtMainLoop::attachLoopObjects() {
  if (performed_->wakeFd >= 0) {
    wake_ = new QSocketNotifier(performed_->wakeFd, QSocketNotifier::Read, context_.get());
    QObject::connect(wake_, &QSocketNotifier::activated, context_.get(), [this] { runPerformed(); });
  }
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context_.get(), [this] {
      if (beforeWaiting_) beforeWaiting_();
    });
  }
}

void QtMainLoop::remember(const std::shared_ptr<QtMainLoopSource>& source) {
  std::lock_guard lock(sourcesMutex_);
  if (sources_.size() >= pruneAt_) {
    std::erase_if(sources_, [](const std::weak_ptr<QtMainLoopSource>& s) { return s.expired(); });
    pruneAt_ = std::max<std::size_t>(64, 2 * sources_.size());
  }
  sources_.push_back(source);
}

QtMainLoop::~QtMainLoop() {
  context_.reset();  // the wake-up notifier goes before its descriptor
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(performed_->mutex);
    performed_->open = false;
    dropped.swap(performed_->blocks);
    if (performed_->wakeFd >= 0) ::close(performed_->wakeFd);
    performed_->wakeFd = -1;
  }
}

SourceRef QtMainLoop::addFd(int fd, unsigned events, std::function<void(unsigned)> callback) {
  auto source = std::make_shared<FdSource>(*this, context_.get(), fd, events, std::move(callback));
  remember(source);
  source->start();
  return source;
}

SourceRef QtMainLoop::addTimer(Duration delay, std::function<void()> callback, Duration repeat) {
  auto source = std::make_shared<TimerSource>(*this, context_.get(), delay, std::move(callback), repeat);
  remember(source);
  source->start();
  return source;
}

void QtMainLoop::perform(std::function<void()> block) { performed_->perform(std::move(block)); }

void QtMainLoop::Performed::perform(std::function<void()> block) {
  bool wake;
  {
    std::lock_guard lock(mutex);
    if (!open) return;  // the loop is gone: the block is dropped (outside the lock)
    if (wakeFd < 0) {  // no eventfd: nothing would wake the loop
      std::fprintf(stderr, "QtMainLoop: a block was dropped: no eventfd to wake the loop\n");
      return;
    }
    wake = blocks.empty();
    blocks.push_back(std::move(block));
    if (wake) {
      const uint64_t one = 1;
      // A full counter (never reached) still leaves the descriptor readable.
      [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    }
  }
}

// On the loop's thread: the blocks performed until now, in order; blocks they perform
// wait for the next wake-up.
void QtMainLoop::runPerformed() {
  std::deque<std::function<void()>> blocks;
  {
    std::lock_guard lock(performed_->mutex);
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(performed_->wakeFd, &count, sizeof count);
    blocks.swap(performed_->blocks);
  }
  for (auto& block : blocks) {
    block();
    block = nullptr;  // what it holds goes now, on this thread
  }
}

void QtMainLoop::setBeforeWaiting(std::function<void()> hook) { beforeWaiting_ = std::move(hook); }

void QtMainLoop::run() {
  if (stopped_.exchange(false)) return;
  CurrentScope scope(this);
  running_ = true;
  for (;;) {
    QCoreApplication::exec();
    if (stopped_ || !replacement_) break;
    std::function<void()> replace = std::move(replacement_);
    replacement_ = nullptr;
    replaceNow(replace);
  }
  replacement_ = nullptr;
  running_ = false;
  stopped_ = false;
}

void QtMainLoop::replaceApplication(std::function<void()> replace) {
  if (!running_) {
    replaceNow(replace);
    return;
  }
  replacement_ = std::move(replace);
  QCoreApplication::exit(0);
}

// Qt's timers and notifiers are registered with the application's dispatcher, which goes
// with it: each is deleted before and made again after.
void QtMainLoop::replaceNow(const std::function<void()>& replace) {
  std::vector<std::shared_ptr<QtMainLoopSource>> live;
  {
    std::lock_guard lock(sourcesMutex_);
    for (const auto& weak : sources_)
      if (auto source = weak.lock()) live.push_back(std::move(source));
  }
  for (const auto& source : live) source->detach();
  delete wake_;
  wake_ = nullptr;
  // What was handed to deleteLater goes while its application is there to deliver it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  replace();
  attachLoopObjects();
  for (const auto& source : live) source->reattach();
}

void QtMainLoop::stop() {
  stopped_ = true;
  if (isCurrent()) {
    QCoreApplication::exit(0);
    return;
  }
  // From another thread the exit is handed to the loop, so it cannot fall between run()'s
  // look at the stop and Qt's loop starting; a stop that run() took already does nothing.
  perform([this] {
    if (stopped_) QCoreApplication::exit(0);
  });
}

bool QtMainLoop::isCurrent() const { return running_ && onOwnThread(); }

TimePoint QtMainLoop::now() const { return Clock::now(); }

}  // namespace runloop
