#pragma once
// The platform's run loop: a runloop::RunLoop (by default an Asio loop of its own) run on
// the thread that calls StartLoop.
//
// It runs once. A stop is sticky: StopLoop before StartLoop makes StartLoop return at
// once, so an owner may stop a loop whose thread has not reached it yet (the mouse
// monitor's destructor does). Tasks scheduled before the loop runs wait for it; tasks
// scheduled after it stopped never run.

#include <atomic>
#include <memory>

#include "CrossPlatform/travex/lib/core_cpp/RunLoop.h"
#include "Platform/runloop/RunLoop.h"

namespace corvane {

class RunLoopApple : public RunLoop {
 public:
  explicit RunLoopApple(std::uint64_t id = 0);
  // On a loop of the caller's (a ManualRunLoop in tests).
  RunLoopApple(std::uint64_t id, std::unique_ptr<runloop::RunLoop> loop);
  ~RunLoopApple() override;

  void StartLoop() override;
  void StopLoop() override;
  void ScheduleTask(std::function<void()> task) override;

 private:
  std::unique_ptr<runloop::RunLoop> loop_;
  std::atomic<bool> stopped_{false};
};

}  // namespace corvane
