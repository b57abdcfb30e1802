#pragma once
// The worker that runs the one job of a run: a check, or a download followed by an install
// when it succeeded or was not asked for. Once it has ended it asks the main loop to stop.
// An invalid request makes no job: the thread only starts and ends.

#include <memory>
#include <thread>

#include "CorvMgrUpdater/Purvek.h"
#include "Platform/runloop/RunLoop.h"

namespace purvek {

class UpdateThread {
 public:
  UpdateThread(const RequestInfo& info, const UpdaterEnvironment& environment, IPC& poster,
               runloop::RunLoop& mainLoop);
  ~UpdateThread();
  UpdateThread(const UpdateThread&) = delete;
  UpdateThread& operator=(const UpdateThread&) = delete;

  bool hasJob() const { return job_ != nullptr; }
  void start();
  // Sets the job's abort flag (from the main thread).
  void requestAbort();
  void join();

 private:
  void main();

  std::unique_ptr<Purvek> job_;
  runloop::RunLoop& mainLoop_;
  std::thread thread_;
};

}  // namespace purvek
