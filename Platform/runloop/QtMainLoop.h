#pragma once
// The run-loop interface on Qt's event loop, for the main thread of a process that shows
// windows (the agent, the settings window, the setup tools): timers are QTimers,
// descriptors QSocketNotifiers; performed blocks wait in a queue of the loop's own, which an
// eventfd wakes (no Qt object ever crosses a thread, and the queue's lock orders a block's
// making before its running for the thread checker); run() and stop() are the
// application's exec() and exit().
//
// The process's Qt application may be replaced while the loop runs (a window process whose
// display went away makes a new application on the next one): the loop's sources go on
// through the replacement, timers with the time they had left.
//
// Like AsioRunLoop, any thread may add sources, perform blocks, cancel and stop: what a
// call from another thread does to Qt's objects is handed to the loop's thread. A
// cancelled source never fires again once cancel() has returned on the loop's thread.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/runloop/RunLoop.h"

class QObject;
class QSocketNotifier;

namespace runloop {

class QtMainLoopSource;

class QtMainLoop final : public RunLoop {
 public:
  QtMainLoop();  // needs a QCoreApplication; the loop belongs to the thread that makes it
  ~QtMainLoop() override;
  QtMainLoop(const QtMainLoop&) = delete;
  QtMainLoop& operator=(const QtMainLoop&) = delete;

  SourceRef addFd(int fd, unsigned events, std::function<void(unsigned revents)> callback) override;
  SourceRef addTimer(Duration delay, std::function<void()> callback, Duration repeat = Duration::zero()) override;
  void perform(std::function<void()> block) override;
  void setBeforeWaiting(std::function<void()> hook) override;
  void run() override;
  void stop() override;
  bool isCurrent() const override;

  // On the loop's thread. Once the event being handled is done, Qt's loop returns, the
  // sources' Qt objects go while the present application's dispatcher still holds them,
  // `replace` deletes that application and makes the next, and the sources come back on
  // the next one's dispatcher; then the loop goes on. A stop asked meanwhile wins: the
  // replacement is then dropped. Outside run() `replace` runs at once, the same way.
  void replaceApplication(std::function<void()> replace);
  TimePoint now() const override;

  // True on the thread the loop belongs to, inside run() or not.
  bool onOwnThread() const { return std::this_thread::get_id() == owner_; }

  // What outlives the loop for the sources still held when it goes (as at the process's
  // exit): the performed blocks' queue and its wake-up. Blocks performed once the loop is
  // gone are dropped.
  struct Performed {
    int wakeFd = -1;  // eventfd: readable while blocks wait
    std::thread::id owner;
    std::mutex mutex;
    std::deque<std::function<void()>> blocks;
    bool open = true;
    void perform(std::function<void()> block);
    bool onOwnThread() const { return std::this_thread::get_id() == owner; }
  };
  const std::shared_ptr<Performed>& performed() const { return performed_; }

 private:
  void runPerformed();
  void attachLoopObjects();
  void replaceNow(const std::function<void()>& replace);
  friend class QtMainLoopSource;
  void remember(const std::shared_ptr<QtMainLoopSource>& source);

  std::shared_ptr<Performed> performed_;
  std::unique_ptr<QObject> context_;
  QSocketNotifier* wake_ = nullptr;  // a child of context_
  std::mutex sourcesMutex_;
  std::vector<std::weak_ptr<QtMainLoopSource>> sources_;  // the ones made since the last pruning
  std::size_t pruneAt_ = 64;
  std::function<void()> replacement_;
  std::thread::id owner_;
  std::function<void()> beforeWaiting_;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> running_{false};
};

}  // namespace runloop
