#include "Mac/Daemon/updates/KExternalSoftwareUpdater.h"

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/updates/UpdaterClientLog.h"

namespace Corvane::KDeviceMgr::KUpdater {

int KExternalSoftwareUpdater::ActionCode(bool check, bool download, bool install) {
  struct Row {
    bool download, install;
    int code;
  };
  // Without the check flag; a check is 3 whatever the other two say.
  static constexpr Row kCodes[] = {{true, true, 2}, {false, true, 1}, {true, false, 0}, {false, false, 0}};
  if (check) return 3;
  for (const Row& row : kCodes)
    if (row.download == download && row.install == install) return row.code;
  return 0;
}

bool KExternalSoftwareUpdater::SetSessionActionParameters(bool check, bool download, bool install) {
  if (!session_) return false;
  session_->SetParameter("messageId", std::to_string(ActionCode(check, download, install)));
  session_->SetParameter("check", check ? "1" : "0");
  session_->SetParameter("download", download ? "1" : "0");
  session_->SetParameter("execute", install ? "1" : "0");
  if (const std::string updates = PathUtils::GetUpdatesFolder().string(); !updates.empty())
    session_->SetParameter("copyDirectory", updates);
  return true;
}

bool KExternalSoftwareUpdater::ExecuteSessionAction(bool check, bool download, bool install) {
  if (!session_) return false;
  auto process = std::make_unique<purvek::Process>();
  SetSessionActionParameters(check, download, install);
  process->setApplicationPath(session_->GetUpdaterPath());
  process->setArguments(session_->GetArgumentVector());
  process->openResultChannel();
  UPDATER_CLIENT_LOG(3, "KExternalSoftwareUpdater::ExecuteSessionAction()");
  UPDATER_CLIENT_LOG(3, "-- updaterPath = %s", session_->GetUpdaterPath().c_str());
  UPDATER_CLIENT_LOG(3, "-- arguments = %s", session_->GetCommandLineArguments().c_str());
  const bool launched = process->createProcess();
  if (launched && started_) started_(std::move(process));
  return launched;
}

}  // namespace Corvane::KDeviceMgr::KUpdater
