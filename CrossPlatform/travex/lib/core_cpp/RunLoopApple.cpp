#include "CrossPlatform/travex/lib/core_cpp/RunLoopApple.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include "Platform/runloop/AsioRunLoop.h"

namespace corvane {

RunLoopApple::RunLoopApple(std::uint64_t id)
    : RunLoopApple(id, std::make_unique<runloop::AsioRunLoop>(runloop::AsioRunLoop::WhenIdle::kKeepRunning)) {}

RunLoopApple::RunLoopApple(std::uint64_t id, std::unique_ptr<runloop::RunLoop> loop)
    : RunLoop(id), loop_(std::move(loop)) {}

RunLoopApple::~RunLoopApple() = default;

void RunLoopApple::StartLoop() {
  if (stopped_.load()) return;
  // A descriptor that never becomes ready keeps a loop that would return for want of
  // sources running until it is stopped.
  const int idle = eventfd(0, EFD_CLOEXEC);
  runloop::SourceRef keepAlive;
  if (idle >= 0) keepAlive = loop_->addFd(idle, runloop::kReadable, [](unsigned) {});
  // The sticky stop of the underlying loop covers a StopLoop between the test above and run().
  while (!stopped_.load()) loop_->run();
  if (keepAlive) keepAlive->cancel();
  if (idle >= 0) close(idle);
}

void RunLoopApple::StopLoop() {
  stopped_.store(true);
  loop_->stop();
}

void RunLoopApple::ScheduleTask(std::function<void()> task) {
  if (!task) throw std::bad_function_call();
  loop_->perform(std::move(task));
}

}  // namespace corvane
