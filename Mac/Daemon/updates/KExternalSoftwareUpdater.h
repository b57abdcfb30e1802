#pragma once
// Turns one action on one session into a run of the updater: completes the session's
// options (the action code as "messageId", the three flags, the Updates folder as
// "copyDirectory") and starts the updater with them. It does not wait: the started
// process goes to `started`, whose owner watches it; the outcome comes back as the
// updater's result notification.

#include <functional>
#include <memory>

#include "Mac/Common/OtherAdditions/Process.h"
#include "Mac/Daemon/updates/IExternalSoftwareUpdaterSession.h"
#include "Mac/Daemon/updates/ISoftwareUpdater.h"

namespace Corvane::KDeviceMgr::KUpdater {

class KExternalSoftwareUpdater : public ISoftwareUpdater {
 public:
  using StartedProcess = std::function<void(std::unique_ptr<purvek::Process>)>;

  // `started` receives each updater that was started (none: the process is let go).
  explicit KExternalSoftwareUpdater(std::shared_ptr<IExternalSoftwareUpdaterSession> session,
                                    StartedProcess started = {})
      : session_(std::move(session)), started_(std::move(started)) {}

  bool DownloadUpdate() override { return ExecuteSessionAction(false, true, false); }
  bool InstallUpdate() override { return ExecuteSessionAction(false, false, true); }
  bool CheckUpdate() override { return ExecuteSessionAction(true, false, false); }
  bool DownloadAndInstallUpdate() { return ExecuteSessionAction(false, true, true); }

  // The "messageId" of an action: 3 check, 2 download and install, 1 install, 0 download.
  static int ActionCode(bool check, bool download, bool install);

  // true when the updater was started.
  bool ExecuteSessionAction(bool check, bool download, bool install);
  // false without a session.
  bool SetSessionActionParameters(bool check, bool download, bool install);

 private:
  std::shared_ptr<IExternalSoftwareUpdaterSession> session_;
  StartedProcess started_;
};

}  // namespace Corvane::KDeviceMgr::KUpdater
