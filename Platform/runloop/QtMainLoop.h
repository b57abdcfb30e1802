#pragma once
// The run-loop interface on Qt's event loop, for the main thread of a process that shows
// windows (the agent, the settings window, the setup tools): timers are QTimers,
// descriptors QSocketNotifiers, performs queued calls; run() and stop() are the
// application's exec() and exit().
//
// Like AsioRunLoop, any thread may add sources, perform blocks, cancel and stop: what a
// call from another thread does to Qt's objects is handed to the loop's thread. A
// cancelled source never fires again once cancel() has returned on the loop's thread.

#include <atomic>
#include <memory>
#include <thread>

#include "Platform/runloop/RunLoop.h"

class QObject;

namespace runloop {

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
  TimePoint now() const override;

  // True on the thread the loop belongs to, inside run() or not.
  bool onOwnThread() const { return std::this_thread::get_id() == owner_; }

 private:
  std::unique_ptr<QObject> context_;
  std::thread::id owner_;
  std::function<void()> beforeWaiting_;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> running_{false};
};

}  // namespace runloop
