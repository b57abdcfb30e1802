#pragma once
// The agent's update manager: every update request becomes one package description and,
// once started, one updater session run by its own updater process; the updater's results
// (ProcessUpdateResult) close sessions, advance the request queue, write the history and
// the pending records, and ask for the pending-updates notice, whose click installs the
// pending updates one at a time. Everything runs on the agent's main loop; no locks.
//
// The updater processes are the manager's children: each is handed the updater's end of
// a result channel (Mac/Common/OtherAdditions/UpdaterResults.h) and watched through a
// pidfd. Each result it sends there goes to the result handler, whether it is still
// running or not; when it ends, what it sent is read to the end, and it is reaped. An
// updater that cannot start, or that ends without its final result, gives its session the
// download failure (result 2; an installation the install failure, 4) on a later loop
// turn, so the queue and a pass of pending installations go on.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/Process.h"
#include "Mac/Daemon/updates/IExternalSoftwareUpdaterSession.h"
#include "Mac/Daemon/updates/ISoftwarePackageDescription.h"
#include "Mac/Daemon/updates/KSubscriber.h"
#include "Mac/Daemon/updates/PackageHistory.h"
#include "Mac/Daemon/updates/PendingUpdates.h"
#include "Mac/Daemon/updates/QBNotificationHistory.h"
#include "Mac/Daemon/updates/SkippedUpdates.h"
#include "Mac/Daemon/updates/UINotifications.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

namespace ipc {
class NotificationCenter;
}

namespace Corvane::KDeviceMgr::UI::Notifications {
class UINotificationMgr;
}  // namespace Corvane::KDeviceMgr::UI::Notifications

namespace Corvane::KDeviceMgr::KUpdater {

class CSoftwareUpdaterMgr : public KSubscriber<UI::Notifications::IUINotificationMgrEvent::Event> {
 public:
  using PackagePointer = std::shared_ptr<Package::ISoftwarePackageDescription>;

  enum Action : std::int32_t {
    Nothing = 0,
    DownloadUpdate = 1,
    InstallUpdate = 2,
    DownloadInstallUpdate = 3,
    CheckUpdate = 4,
    DownloadNewSoftware = 5,
  };

  struct SessionData {
    std::shared_ptr<IExternalSoftwareUpdaterSession> session;
    PackagePointer package;
    bool automaticCheck = false;
    bool noUiNotification = false;
    bool forced = false;
    bool completed = false;
    Action action = Nothing;
  };
  using UpdateSessions = std::map<std::uint32_t, SessionData>;

  // What the manager works with besides itself.
  struct Services {
    runloop::RunLoop* loop = nullptr;                  // the agent's main loop
    ipc::NotificationCenter* notifications = nullptr;  // where the abort request goes
    QBNotificationHistory* notificationHistory = nullptr;
    std::string updaterPath;                           // empty: the installed updater
    std::filesystem::path updatesFolder;               // empty: PathUtils' Updates folder
  };

  // `notices` (not null: std::invalid_argument) shows the update notices and tells the
  // manager of their clicks.
  CSoftwareUpdaterMgr(std::string uid, Services services, std::shared_ptr<UI::Notifications::UINotificationMgr> notices);
  ~CSoftwareUpdaterMgr() override;

  void SetNotificationTexts(std::string title, std::string text, std::string button);
  void SetFWNotificationTexts(std::string title, std::string text);
  void SetUid(std::string uid) { m_uid = std::move(uid); }
  bool IsRequestsQueueEmpty() const { return m_requestsQueue.empty(); }
  std::vector<std::string> GetAdditionalQueryStrings() const { return {}; }
  std::string GetCorvMgrWindowHandle() const { return {}; }
  // Where the results of the updaters go (the user info each sent, in order; none: they
  // are dropped), on the manager's loop.
  void SetResultHandler(std::function<void(const plist::Dictionary&)> handler) { resultHandler_ = std::move(handler); }
  // The process of the updater started for a session and not yet reaped; -1 without one.
  pid_t updaterProcess(std::uint32_t sessionId) const;

  // Requests.
  void EnqueueFirmwarePackageRequest(std::uint64_t productId, const std::string& firmwareVersion,
                                     std::uint32_t busType);
  void EnqueueCorvMgrPackageRequest(const std::vector<std::uint64_t>& deviceIds);
  void EnqueueCorvVelmoraPackageRequest();
  bool DownloadFirmwarePackage(bool automaticCheck, std::uint64_t productId, const std::string& firmwareVersion,
                               std::uint32_t busType, bool noUiNotification);
  bool DownloadCorvMgrPackage(bool automaticCheck, bool noUiNotification, const std::vector<std::uint64_t>& deviceIds);
  bool DownloadFirstRunPackage(bool automaticCheck);
  bool DownloadImagePackage(bool automaticCheck, std::uint64_t productId);
  bool DownloadVideoPackage(bool automaticCheck, std::uint64_t productId);
  bool DownloadAmbrelPackage(bool automaticCheck, std::uint64_t unused = 0);
  bool DownloadGreltPackage(bool automaticCheck);
  bool DownloadUnknownDevicePackage(bool automaticCheck, std::uint16_t productId, std::uint16_t other,
                                    bool noUiNotification);
  bool InstallFirmwarePackage(std::uint16_t productId, const std::string& firmwareVersion, std::uint16_t busType);
  bool DownloadNewSoftwareSettingsPackage(bool automaticCheck, std::uint64_t unused = 0);
  void InstallCorvVelmoraPackage();
  void DownloadNewNonBrivelDevicesPackage(bool automaticCheck);
  bool DownloadConfigDrivenImagePackage(bool automaticCheck, const std::string& name);
  bool DownloadConfigDrivenDataPackage(bool automaticCheck);

  // Results, notices, clean-up.
  void ProcessUpdateResult(Action action, std::uint32_t contextId, std::uint16_t updaterResult,
                           std::uint16_t errorCode);
  void OnUINotificationActivated(UI::Notifications::NotificationId id) override;
  void OnUINotificationDismissed(UI::Notifications::NotificationId id) override;
  void AbortCurrentOperation();
  void RemoveTemporaryFiles();
  void ShutDown(bool removePendingRecords);

  // Pending updates.
  bool CheckForPendingPackages();
  void NotifyPendingUpdates();
  void InstallPendingPackages();
  unsigned SkipPendingPackages();
  bool QueryAutomaticCheckPolicy(const PackagePointer&) const { return true; }

  // For tests and the history: the sessions and the queue as they are.
  const UpdateSessions& sessions() const { return m_updateSessions; }
  const std::deque<PackagePointer>& requestsQueue() const { return m_requestsQueue; }

 protected:
  // Opens a session for the package and starts its updater for the action; Nothing and
  // DownloadNewSoftware open the session only (their results come by other ways).
  bool DoAction(Action action, PackagePointer package, bool automaticCheck, bool noUiNotification);
  virtual void OnDownloadResult(SessionData& entry, std::uint16_t updaterResult, std::uint16_t errorCode);
  virtual void OnDownloadNewSoftwareResult(SessionData& entry, std::uint16_t updaterResult, std::uint16_t errorCode);
  virtual void OnInstallResult(SessionData& entry, std::uint16_t updaterResult, std::uint16_t errorCode);
  virtual void OnDownloadInstallResult(SessionData& entry, std::uint16_t updaterResult, std::uint16_t errorCode);

 private:
  void Enqueue(const char* log, PackagePointer package);
  void ProcessQueue(PackagePointer finished, bool succeeded);
  void SendResultToUINotification(const SessionData& entry);
  // Keeps a started updater, takes the results it sends and gives its session the download
  // failure when it ends without its final result.
  void Watch(std::uint32_t sessionId, std::unique_ptr<purvek::Process> process);
  // Hands on every result the session's updater has sent so far.
  void TakeResults(std::uint32_t sessionId);
  void UpdaterEnded(std::uint32_t sessionId);
  void FailLater(std::uint32_t sessionId, Action action);
  static std::uint16_t FailureResult(Action action);

  Records::PendingUpdates::PendingUpdates& Pending();
  Records::SkippedUpdates::SkippedUpdates& Skipped();
  bool RecordPendingUpdate(const PackagePointer& package, bool force, bool manual);
  bool UpdatePendingUpdate(const PackagePointer& package,
                           const Records::PendingUpdates::PendingUpdates::Modifier& modify);
  bool RemovePendingUpdate(const PackagePointer& package);
  bool RemoveOlderPendingUpdate(const PackagePointer& package);
  void RemoveSkippedUpdate(const PackagePointer& package);
  bool checkForNewPendingRecords(bool& notSuiteApplication);
  bool FirstPrioritizedPendingPackage(Records::PendingUpdates::tagOfRecord& record);
  void InstallPendingPackage(Records::PendingUpdates::tagOfRecord& record);
  void InstallPendingPackage();
  void InstallForcedPackage();
  void OnNextPendingPackage();
  UpdateSessions::iterator FindSoftwarePackageDescription(const PackagePointer& package);

  Services services_;
  std::shared_ptr<UI::Notifications::UINotificationMgr> notices_;
  std::uint32_t m_lastSessionId = 0;
  UpdateSessions m_updateSessions;
  bool m_installingPendingPackages = false;
  bool m_installingForcedPackage = false;
  bool m_pendingInstallRunning = false;
  std::unique_ptr<Records::PackageHistory> m_packageHistory;
  std::unique_ptr<Records::PendingUpdates::PendingUpdates> m_pendingUpdates;
  std::unique_ptr<Records::SkippedUpdates::SkippedUpdates> m_skippedUpdates;
  std::string m_notificationTitle, m_notificationText, m_notificationButton;
  std::string m_fwNotificationTitle, m_fwNotificationText;
  std::string m_uid;
  std::deque<PackagePointer> m_requestsQueue;

  struct RunningUpdater {
    std::unique_ptr<purvek::Process> process;
    runloop::SourceRef results;
    bool ended = false;
  };
  std::function<void(const plist::Dictionary&)> resultHandler_;
  std::map<std::uint32_t, RunningUpdater> updaters_;
  // Cleared at destruction: blocks performed on the loop skip a gone manager.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Corvane::KDeviceMgr::KUpdater
