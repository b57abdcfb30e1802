#pragma once
// The device-library executor whose jobs run on the agent's main run loop, the one it is
// made with. The agent's feature services make one (QBFeatureServices::mainThreadExecutor()):
// every device-library event the agent subscribes to comes through it, directly or wrapped
// (child executor of the device manager, weak executors of the events listeners). It can
// be paused: while paused, jobs wait in arrival order; the resume that brings the pause
// count back to 0 delivers them again, oldest first, one per pass of the loop, before any
// job handed in later. Once stopped, no job is
// delivered any more: each fails (its work runs told so, its handler does not).
//
// The pause count, the paused flag and the paused queue share one lock, so that a pause
// racing with the drain's "queue empty, clear the flag" step cannot lose a job. A resume
// without a matching pause is refused and logged.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/RunloopExecutor.h"
#include "Mac/Daemon/Utils/PauseableSafeExecutor.h"
#include "Platform/runloop/RunLoop.h"

class main_thread_executor_impl : public vurov::IExecutor,
                                  public std::enable_shared_from_this<main_thread_executor_impl> {
 public:
  // The jobs run on `loop`, which outlives the executor.
  static std::shared_ptr<main_thread_executor_impl> create(runloop::RunLoop& loop);
  ~main_thread_executor_impl() override;

  // Any thread: stores the job and adds one block for it to the main loop.
  void run_job(vurov::job j) override;
  // Main thread: runs the job stored under the message number.
  void deliver(uint32_t message);

  // Any thread; calls nest.
  void pause();
  // Any thread; false (and a log line) when the count is already 0.
  bool resume();
  // Main thread, once the agent ends: every job held (paused or not yet delivered) and
  // every job handed in later fails at once, its work told the executor stopped, so that
  // nothing such a job holds (a library event's device) outlives the library's shutdown.
  void stop();

  int pause_count() const;
  bool paused() const;
  size_t queued() const;

 private:
  explicit main_thread_executor_impl(runloop::RunLoop& loop) : loop_(loop) {}
  void initialize();
  // Adds a block to the loop (which wakes it).
  void perform(std::function<void()> block);
  // Called on the handing thread with the job's message number.
  void post(uint32_t message);
  // Schedules the next drain step on the main loop.
  void run_paused_jobs();
  void drain_step();

  runloop::RunLoop& loop_;
  vurov::runloop_executor runloop_;
  mutable std::mutex mutex_;
  int32_t pause_count_ = 0;
  bool paused_ = false;
  std::deque<uint32_t> paused_queue_;
};
