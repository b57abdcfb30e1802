// The update manager's handling of the updater's results, the notice's click, the abort
// request and the clean-up of the Updates folder.

#include <system_error>

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Daemon/updates/CSoftwareUpdaterMgr.h"
#include "Mac/Daemon/updates/UpdaterClientLog.h"
#include "Platform/ipc/NotificationCenter.h"

namespace Corvane::KDeviceMgr::KUpdater {

namespace {

// The updater's result codes this part looks at.
enum UpdaterResult : std::uint16_t {
  NoUpdateAvailable = 0,
  DownloadSuccess = 1,
  DownloadFailure = 2,
  InstallSuccess = 3,
  InstallFailure = 4,
  NoInternetConnection = 7,
  InstallCancelled = 11,
  ForcedAutomaticInstall = 13,
  InstallRequiresElevation = 14,
  PayloadClearsPendingStatus = 15,
};

constexpr const char* kAbortRequest = "com.corvane.corvmgr.updater_request";
// Names of temporary update files, in the order they are looked for.
constexpr const char* kTemporaryFileMarks[] = {".zip", "payload", ".json.sig", ".json"};

}  // namespace

void CSoftwareUpdaterMgr::ProcessUpdateResult(Action action, std::uint32_t contextId, std::uint16_t updaterResult,
                                              std::uint16_t errorCode) {
  UPDATER_CLIENT_LOG(3,
                     "### SoftwareUpdaterMgr, received updater status. action: %d, contextId: %d, updater result: %d, "
                     "error code: %d",
                     static_cast<int>(action), static_cast<int>(contextId), updaterResult, errorCode);
  auto found = m_updateSessions.find(contextId);
  if (found == m_updateSessions.end()) return;
  if (!m_packageHistory)
    m_packageHistory = services_.updatesFolder.empty()
                           ? std::make_unique<Records::PackageHistory>()
                           : std::make_unique<Records::PackageHistory>(services_.updatesFolder);
  SessionData& entry = found->second;
  // The handlers may start sessions; the entry's package stays alive through the history line.
  const PackagePointer package = entry.package;
  switch (action) {
    case DownloadUpdate: OnDownloadResult(entry, updaterResult, errorCode); break;
    case InstallUpdate: OnInstallResult(entry, updaterResult, errorCode); break;
    case DownloadInstallUpdate: OnDownloadInstallResult(entry, updaterResult, errorCode); break;
    case DownloadNewSoftware: OnDownloadNewSoftwareResult(entry, updaterResult, errorCode); break;
    case Nothing:
    case CheckUpdate: break;
  }
  found = m_updateSessions.find(contextId);
  const bool automaticCheck = found->second.automaticCheck, completed = found->second.completed;
  m_packageHistory->AppendHistory(contextId, package->GetApplicationName(), package->GetApplicationVersion(),
                                  package->GetProductName(), package->GetProductVersion(), automaticCheck,
                                  static_cast<std::uint16_t>(action), updaterResult, completed);
  if (completed) {
    UPDATER_CLIENT_LOG(3, "### SoftwareUpdaterMgr, update session is completed. action: %d, contextId: %d",
                       static_cast<int>(action), static_cast<int>(contextId));
    m_updateSessions.erase(found);
    if (updaterResult == PayloadClearsPendingStatus)
      m_installingPendingPackages = false;
    else
      OnNextPendingPackage();
  } else if (updaterResult == DownloadFailure) {
    UPDATER_CLIENT_LOG(3, "    -- download failure! Removing current update session.");
    m_updateSessions.erase(found);
  }
}

void CSoftwareUpdaterMgr::OnDownloadResult(SessionData& entry, std::uint16_t updaterResult, std::uint16_t) {
  switch (updaterResult) {
    case NoUpdateAvailable:
    case DownloadFailure:
    case NoInternetConnection:
      entry.completed = true;
      ProcessQueue(entry.package, false);
      break;
    case DownloadSuccess: {
      entry.completed = true;
      Records::PendingUpdates::tagOfRecord unforced;
      if (RecordPendingUpdate(entry.package, entry.forced, !entry.automaticCheck) &&
          Pending().FirstRecord(unforced, [](const auto& r) { return !r.force; }))
        SendResultToUINotification(entry);
      break;
    }
    case ForcedAutomaticInstall:
      entry.forced = true;
      break;
  }
}

void CSoftwareUpdaterMgr::OnInstallResult(SessionData& entry, std::uint16_t updaterResult, std::uint16_t errorCode) {
  switch (updaterResult) {
    case InstallSuccess:
      entry.completed = true;
      m_pendingInstallRunning = false;
      RemovePendingUpdate(entry.package);
      RemoveSkippedUpdate(entry.package);
      ProcessQueue(entry.package, true);
      break;
    case InstallFailure:
    case InstallCancelled:
      entry.completed = true;
      m_pendingInstallRunning = false;
      UpdatePendingUpdate(entry.package, [errorCode](Records::PendingUpdates::tagOfRecord& record) {
        record.status = 2;
        record.result = errorCode;
      });
      break;
    case NoUpdateAvailable:
    case PayloadClearsPendingStatus:
      entry.completed = true;
      m_pendingInstallRunning = false;
      break;
  }
}

void CSoftwareUpdaterMgr::OnDownloadInstallResult(SessionData& entry, std::uint16_t updaterResult, std::uint16_t) {
  switch (updaterResult) {
    case NoUpdateAvailable:
    case InstallFailure:
    case NoInternetConnection:
    case InstallCancelled:
      entry.completed = true;
      break;
    case InstallSuccess:
      entry.completed = true;
      RemoveSkippedUpdate(entry.package);
      break;
    case InstallRequiresElevation:
      entry.completed = true;
      RecordPendingUpdate(entry.package, false, true);
      SendResultToUINotification(entry);
      break;
  }
}

void CSoftwareUpdaterMgr::OnDownloadNewSoftwareResult(SessionData& entry, std::uint16_t updaterResult,
                                                      std::uint16_t) {
  switch (updaterResult) {
    case NoUpdateAvailable:
    case DownloadSuccess:
    case DownloadFailure:
    case NoInternetConnection:
      entry.completed = true;
      break;
    case ForcedAutomaticInstall:
      entry.forced = true;
      break;
  }
}

void CSoftwareUpdaterMgr::SendResultToUINotification(const SessionData&) { NotifyPendingUpdates(); }

void CSoftwareUpdaterMgr::OnUINotificationActivated(UI::Notifications::NotificationId id) {
  if (id == UI::Notifications::kPendingUpdatesNotification) InstallPendingPackages();
}

void CSoftwareUpdaterMgr::OnUINotificationDismissed(UI::Notifications::NotificationId) {}

void CSoftwareUpdaterMgr::AbortCurrentOperation() {
  for (const auto& [id, entry] : m_updateSessions) {
    if (entry.action != DownloadUpdate && entry.action != DownloadInstallUpdate) continue;
    if (services_.notifications)
      services_.notifications->post(kAbortRequest, {}, plist::Dictionary{{"request_type", std::int64_t(0)}});
    else
      UPDATER_CLIENT_LOG(0, "CSoftwareUpdaterMgr::AbortCurrentOperation() - no notification centre to ask with");
    return;
  }
  UPDATER_CLIENT_LOG(2, "CSoftwareUpdaterMgr::AbortCurrentOperation() - no active download in progress. Nothing to abort");
}

void CSoftwareUpdaterMgr::RemoveTemporaryFiles() {
  if (CheckForPendingPackages() || !m_updateSessions.empty()) return;
  const std::filesystem::path folder =
      services_.updatesFolder.empty() ? PathUtils::GetUpdatesFolder() : services_.updatesFolder;
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) {
    if (error != std::errc::no_such_file_or_directory)
      UPDATER_CLIENT_LOG(0, "CSoftwareUpdaterMgr::RemoveTemporaryFiles - [NSFileManager contentsOfDirectoryAtPath] "
                            "failed - error: %s",
                         error.message().c_str());
    return;
  }
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.path().filename().string());
  for (const std::string& name : names)
    for (const char* mark : kTemporaryFileMarks)
      if (name.find(mark) != std::string::npos) std::filesystem::remove_all(folder / name, error);
}

void CSoftwareUpdaterMgr::ShutDown(bool removePendingRecords) {
  if (!removePendingRecords || !m_pendingUpdates) return;
  while (m_pendingUpdates->RemoveRecord([](const Records::PendingUpdates::tagOfRecord&) { return true; })) {
  }
}

}  // namespace Corvane::KDeviceMgr::KUpdater
