/*
 * Puts the run loop's timers, descriptors and queued blocks on Qt's application event loop. One
 * hidden QObject is the parent of each timer and notifier made here, the receiver of the queued
 * blocks and the mark of the loop's thread, so its deletion with the loop ends them all. Dropping
 * a returned source's reference stops nothing; only cancel() does. Since a callback may cancel its
 * own source, Qt objects are let go with deleteLater().
 */
#include "Mac/CorvBrivel Main Installer/QtMainLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <chrono>

namespace setup {
namespace {

// The QTimer holds the state, so the timer runs on when the caller drops its reference.
class TimerSource final : public runloop::Source {
 public:
  TimerSource(QObject* context, runloop::Duration delay, std::function<void()> callback, runloop::Duration repeat)
      : state_(std::make_shared<State>()) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    state_->timer = new QTimer(context);
    state_->timer->setSingleShot(true);
    state_->timer->setTimerType(Qt::PreciseTimer);
    const int repeatMs = static_cast<int>(duration_cast<milliseconds>(repeat).count());
    // The timer is armed again before the callback, so a repeat counts from the callback's start
    // and a cancel() inside the callback also stops the next shot. The connection's copy of the
    // state keeps it alive until the timer is deleted.
    QObject::connect(state_->timer, &QTimer::timeout, state_->timer, [state = state_, callback, repeatMs] {
      if (!state->active) return;
      if (repeatMs > 0) {
        state->timer->start(repeatMs);
      } else {
        state->active = false;
      }
      callback();
      if (!state->active) state->release();
    });
    state_->timer->start(static_cast<int>(duration_cast<milliseconds>(delay).count()));
  }
  void cancel() override {
    state_->active = false;
    state_->release();
  }
  bool active() const override { return state_->active; }

 private:
  struct State {
    QTimer* timer = nullptr;
    bool active = true;
    void release() {
      // A callback that cancels its own source leads here twice, from cancel() and again after it
      // returns; the second time finds null.
      if (!timer) return;
      timer->stop();
      timer->deleteLater();
      timer = nullptr;
    }
  };
  std::shared_ptr<State> state_;
};

class FdSource final : public runloop::Source {
 public:
  FdSource(QObject* context, int fd, unsigned events, std::function<void(unsigned)> callback) {
    if (events & runloop::kReadable) add(context, fd, QSocketNotifier::Read, runloop::kReadable, callback);
    if (events & runloop::kWritable) add(context, fd, QSocketNotifier::Write, runloop::kWritable, callback);
    // Watched whatever `events` asks for, so a source has at least one notifier and active() holds
    // until cancel().
    add(context, fd, QSocketNotifier::Exception, runloop::kHangup, callback);
  }
  void cancel() override {
    for (QSocketNotifier* n : notifiers_) {
      n->setEnabled(false);
      n->deleteLater();
    }
    notifiers_.clear();
  }
  bool active() const override { return !notifiers_.empty(); }

 private:
  void add(QObject* context, int fd, QSocketNotifier::Type type, unsigned event, std::function<void(unsigned)> callback) {
    auto* notifier = new QSocketNotifier(fd, type, context);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [callback, event] { callback(event); });
    notifiers_.push_back(notifier);
  }
  std::vector<QSocketNotifier*> notifiers_;
};

}  // namespace

QtMainLoop::QtMainLoop() : context_(std::make_unique<QObject>()) {
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context_.get(), [this] {
      if (beforeWaiting_) beforeWaiting_();
    });
  }
}

QtMainLoop::~QtMainLoop() = default;

runloop::SourceRef QtMainLoop::addFd(int fd, unsigned events, std::function<void(unsigned)> callback) {
  return std::make_shared<FdSource>(context_.get(), fd, events, std::move(callback));
}

runloop::SourceRef QtMainLoop::addTimer(runloop::Duration delay, std::function<void()> callback,
                                        runloop::Duration repeat) {
  return std::make_shared<TimerSource>(context_.get(), delay, std::move(callback), repeat);
}

void QtMainLoop::perform(std::function<void()> block) {
  // Queued even when called on the loop's own thread: the block runs on a later pass, never inside
  // perform().
  QMetaObject::invokeMethod(context_.get(), std::move(block), Qt::QueuedConnection);
}

void QtMainLoop::setBeforeWaiting(std::function<void()> hook) { beforeWaiting_ = std::move(hook); }

void QtMainLoop::run() {
  // A stop() made before run() is used up here: exit() does nothing without a running exec(), so
  // the flag carries the request.
  if (std::exchange(stopped_, false)) return;
  CurrentScope scope(this);
  QCoreApplication::exec();
  // A stop() during exec() set the flag too; left true, it would make the next run() return at
  // once.
  stopped_ = false;
}

void QtMainLoop::stop() {
  stopped_ = true;
  QCoreApplication::exit(0);
}

bool QtMainLoop::isCurrent() const { return QThread::currentThread() == context_->thread(); }

runloop::TimePoint QtMainLoop::now() const { return runloop::Clock::now(); }

}  // namespace setup
