#pragma once
// The suite's run-loop interface on Qt's event loop, for the main thread of the setup
// tools' windowed programs: timers are QTimers, descriptors QSocketNotifiers, performs
// queued calls. run() and stop() are the application's exec() and exit().

#include <memory>

#include "Platform/runloop/RunLoop.h"

class QObject;

namespace setup {

class QtMainLoop final : public runloop::RunLoop {
 public:
  QtMainLoop();  // needs a QCoreApplication
  ~QtMainLoop() override;

  runloop::SourceRef addFd(int fd, unsigned events, std::function<void(unsigned revents)> callback) override;
  runloop::SourceRef addTimer(runloop::Duration delay, std::function<void()> callback,
                              runloop::Duration repeat = runloop::Duration::zero()) override;
  void perform(std::function<void()> block) override;
  void setBeforeWaiting(std::function<void()> hook) override;
  void run() override;
  void stop() override;
  bool isCurrent() const override;
  runloop::TimePoint now() const override;

 private:
  std::unique_ptr<QObject> context_;
  std::function<void()> beforeWaiting_;
  bool stopped_ = false;
};

}  // namespace setup
