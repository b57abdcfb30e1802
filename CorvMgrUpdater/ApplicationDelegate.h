#pragma once
// The updater's main-thread side: it listens for the abort request
// ("com.corvane.corvmgr.updater_request", "request_type" 0) while the job runs and starts
// the job's thread. Only the process that started this updater may abort it.

#include <sys/types.h>

#include "CorvMgrUpdater/UpdateThread.h"
#include "Platform/ipc/NotificationCenter.h"

namespace purvek {

inline constexpr const char* kUpdaterRequest = "com.corvane.corvmgr.updater_request";

class ApplicationDelegate {
 public:
  // `parent`: the process whose abort requests count.
  ApplicationDelegate(UpdateThread& thread, ipc::NotificationCenter& center, runloop::RunLoop& mainLoop, pid_t parent);
  ~ApplicationDelegate();

  void applicationDidFinishLaunching();
  void applicationWillTerminate();
  void corvaneUpdateRequestNotification(const ipc::Notification& notification);

 private:
  UpdateThread& thread_;
  ipc::NotificationCenter& center_;
  runloop::RunLoop& mainLoop_;
  pid_t parent_;
  ipc::ObserverId observer_ = ipc::kNoObserver;
};

}  // namespace purvek
