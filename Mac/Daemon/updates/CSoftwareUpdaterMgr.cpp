// The update manager's requests, sessions, queue and updater processes.

#include "Mac/Daemon/updates/CSoftwareUpdaterMgr.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "Mac/Common/OtherAdditions/UpdaterResults.h"
#include "Mac/Daemon/updates/KExternalSoftwareUpdater.h"
#include "Mac/Daemon/updates/KPurvekSession.h"
#include "Mac/Daemon/updates/SoftwarePackageKinds.h"
#include "Mac/Daemon/updates/UINotificationMgr.h"
#include "Mac/Daemon/updates/UpdaterClientLog.h"

namespace Corvane::KDeviceMgr::KUpdater {

using namespace Package;

CSoftwareUpdaterMgr::CSoftwareUpdaterMgr(std::string uid, Services services,
                                         std::shared_ptr<UI::Notifications::UINotificationMgr> notices)
    : services_(std::move(services)), notices_(std::move(notices)), m_uid(std::move(uid)) {
  if (!notices_) throw std::invalid_argument("the update manager needs its notices");
  if (services_.updaterPath.empty()) services_.updaterPath = KPurvekSession::kInstalledUpdaterPath;
  subscribe(std::shared_ptr<UI::Notifications::IUINotificationMgrEvent>(notices_), kDeliveryQueued);
}

CSoftwareUpdaterMgr::~CSoftwareUpdaterMgr() {
  alive_.reset();
  // Before the processes close their ends of the channels.
  for (auto& [id, running] : updaters_)
    if (running.results) running.results->cancel();
}

void CSoftwareUpdaterMgr::SetNotificationTexts(std::string title, std::string text, std::string button) {
  m_notificationTitle = std::move(title);
  m_notificationText = std::move(text);
  m_notificationButton = std::move(button);
}

void CSoftwareUpdaterMgr::SetFWNotificationTexts(std::string title, std::string text) {
  m_fwNotificationTitle = std::move(title);
  m_fwNotificationText = std::move(text);
}

pid_t CSoftwareUpdaterMgr::updaterProcess(std::uint32_t sessionId) const {
  auto running = updaters_.find(sessionId);
  return running == updaters_.end() ? -1 : running->second.process->processIdentifier();
}

void CSoftwareUpdaterMgr::Enqueue(const char* log, PackagePointer package) {
  UPDATER_CLIENT_LOG(3, "%s", log);
  m_requestsQueue.push_back(package);
  DoAction(DownloadUpdate, std::move(package), false, false);
}

void CSoftwareUpdaterMgr::EnqueueFirmwarePackageRequest(std::uint64_t productId, const std::string& firmwareVersion,
                                                        std::uint32_t busType) {
  char log[64];
  std::snprintf(log, sizeof log, "SoftwareUpdaterMgr::EnqueueFirmwarePackageRequest %04llX",
                static_cast<unsigned long long>(productId));
  Enqueue(log, std::make_shared<CKDeviceFirmwarePackageDescription>(productId, firmwareVersion,
                                                                    static_cast<std::uint16_t>(busType)));
}

void CSoftwareUpdaterMgr::EnqueueCorvMgrPackageRequest(const std::vector<std::uint64_t>& deviceIds) {
  Enqueue("SoftwareUpdaterMgr::EnqueueCorvMgrPackageRequest",
          std::make_shared<CCorvMgrPackagePackageDescription>(deviceIds));
}

void CSoftwareUpdaterMgr::EnqueueCorvVelmoraPackageRequest() {
  Enqueue("SoftwareUpdaterMgr::EnqueueCorvVelmoraPackageRequest",
          std::make_shared<CCorvVelmoraPackagePackageDescription>());
}

bool CSoftwareUpdaterMgr::DownloadFirmwarePackage(bool automaticCheck, std::uint64_t productId,
                                                  const std::string& firmwareVersion, std::uint32_t busType,
                                                  bool noUiNotification) {
  return DoAction(DownloadUpdate,
                  std::make_shared<CKDeviceFirmwarePackageDescription>(productId, firmwareVersion,
                                                                       static_cast<std::uint16_t>(busType)),
                  automaticCheck, noUiNotification);
}

bool CSoftwareUpdaterMgr::DownloadCorvMgrPackage(bool automaticCheck, bool noUiNotification,
                                                 const std::vector<std::uint64_t>& deviceIds) {
  return DoAction(DownloadInstallUpdate, std::make_shared<CCorvMgrPackagePackageDescription>(deviceIds), automaticCheck,
                  noUiNotification);
}

bool CSoftwareUpdaterMgr::DownloadFirstRunPackage(bool automaticCheck) {
  return DoAction(CheckUpdate, std::make_shared<CCorvMgrFirstRunPackageDescription>(), automaticCheck, true);
}

bool CSoftwareUpdaterMgr::DownloadImagePackage(bool automaticCheck, std::uint64_t productId) {
  return DoAction(DownloadInstallUpdate, std::make_shared<CKDeviceImagePackageDescription>(productId), automaticCheck,
                  false);
}

bool CSoftwareUpdaterMgr::DownloadVideoPackage(bool automaticCheck, std::uint64_t productId) {
  return DoAction(DownloadInstallUpdate, std::make_shared<CKDeviceVideoPackageDescription>(productId), automaticCheck,
                  false);
}

bool CSoftwareUpdaterMgr::DownloadAmbrelPackage(bool automaticCheck, std::uint64_t) {
  return DoAction(DownloadInstallUpdate, std::make_shared<CAmbrelPackageDescription>(), automaticCheck, false);
}

bool CSoftwareUpdaterMgr::DownloadGreltPackage(bool automaticCheck) {
  return DoAction(DownloadInstallUpdate, std::make_shared<CKDeviceGreltPackageDescription>(), automaticCheck, false);
}

bool CSoftwareUpdaterMgr::DownloadUnknownDevicePackage(bool automaticCheck, std::uint16_t productId,
                                                       std::uint16_t other, bool noUiNotification) {
  return DoAction(DownloadUpdate, std::make_shared<CUnknownDevicePackageDescription>(productId, other), automaticCheck,
                  noUiNotification);
}

bool CSoftwareUpdaterMgr::InstallFirmwarePackage(std::uint16_t productId, const std::string& firmwareVersion,
                                                 std::uint16_t busType) {
  return DoAction(InstallUpdate, std::make_shared<CKDeviceFirmwarePackageDescription>(productId, firmwareVersion, busType),
                  false, true);
}

bool CSoftwareUpdaterMgr::DownloadNewSoftwareSettingsPackage(bool automaticCheck, std::uint64_t) {
  return DoAction(DownloadUpdate, std::make_shared<CNewSoftwareSettingsPackageDescription>(), automaticCheck, false);
}

void CSoftwareUpdaterMgr::InstallCorvVelmoraPackage() {
  UPDATER_CLIENT_LOG(3, "SoftwareUpdaterMgr::InstallCorvVelmoraPackage");
  DoAction(InstallUpdate, std::make_shared<CCorvVelmoraPackagePackageDescription>(), false, true);
}

void CSoftwareUpdaterMgr::DownloadNewNonBrivelDevicesPackage(bool automaticCheck) {
  DoAction(DownloadUpdate, std::make_shared<CNewNonBrivelDevicesPackageDescription>(), automaticCheck, false);
}

bool CSoftwareUpdaterMgr::DownloadConfigDrivenImagePackage(bool automaticCheck, const std::string& name) {
  return DoAction(DownloadUpdate, std::make_shared<CConfigDrivenImagePackageDescription>(name), automaticCheck, false);
}

bool CSoftwareUpdaterMgr::DownloadConfigDrivenDataPackage(bool automaticCheck) {
  return DoAction(DownloadUpdate, std::make_shared<CConfigDrivenDataPackageDescription>(), automaticCheck, false);
}

bool CSoftwareUpdaterMgr::DoAction(Action action, PackagePointer package, bool automaticCheck,
                                   bool noUiNotification) {
  UPDATER_CLIENT_LOG(3, "### SoftwareUpdaterMgr, action: %d, automaticCheck: %d, noUiNotification: %d, package "
                        "productName: %s",
                     static_cast<int>(action), automaticCheck ? 1 : 0, noUiNotification ? 1 : 0,
                     package ? package->GetProductName().c_str() : "(null)");
  RemoveOlderPendingUpdate(package);
  if (!package || FindSoftwarePackageDescription(package) != m_updateSessions.end()) {
    UPDATER_CLIENT_LOG(3, "### SoftwareUpdaterMgr, already found a matching update session in progress.");
    return false;
  }
  const std::uint32_t sessionId = ++m_lastSessionId;
  std::shared_ptr<KPurvekSession> session = KPurvekSession::CreateInstance(sessionId, services_.updaterPath);
  UPDATER_CLIENT_LOG(3, "osFlag: %s", session->GetCommandLineArguments().c_str());
  session->SetApplication(package->GetApplicationName(), package->GetApplicationVersion());
  session->SetBrand(package->GetBrand());
  session->SetBusinessName(package->GetBusinessName());
  session->SetProduct(package->GetProductName(), package->GetProductVersion(), package->GetProductExtension());
  session->SetParameter("copyDirectory", package->GetTargetDirectory(), true);
  session->SetParameter("success", package->GetSuccessResultCodeSet(), true);
  session->SetParameter("cancel", package->GetCancelResultCodeSet(), true);
  session->SetParameter("failure", package->GetFailureResultCodeSet(), true);
  session->SetParameter("queryString", package->GetQueryStrings(), true);
  session->SetParameter("queryString", GetAdditionalQueryStrings(), true);
  session->SetParameter("skipElevated", action == DownloadInstallUpdate ? "1" : "", true);
  session->SetParameter("uid", m_uid);
  m_updateSessions[session->GetSessionId()] =
      SessionData{session, package, automaticCheck, noUiNotification, false, false, action};

  KExternalSoftwareUpdater updater(session, [this, sessionId](std::unique_ptr<purvek::Process> process) {
    Watch(sessionId, std::move(process));
  });
  bool started = true;
  switch (action) {
    case DownloadUpdate: started = updater.DownloadUpdate(); break;
    case InstallUpdate: started = updater.InstallUpdate(); break;
    case DownloadInstallUpdate: started = updater.DownloadAndInstallUpdate(); break;
    case CheckUpdate: started = updater.CheckUpdate(); break;
    case Nothing:
    case DownloadNewSoftware: return true;
  }
  if (!started) {
    UPDATER_CLIENT_LOG(0, "### SoftwareUpdaterMgr, the updater %s did not start for session %u; the request fails",
                       services_.updaterPath.c_str(), sessionId);
    FailLater(sessionId, action);
    return false;
  }
  return true;
}

void CSoftwareUpdaterMgr::Watch(std::uint32_t sessionId, std::unique_ptr<purvek::Process> process) {
  RunningUpdater& running = updaters_[sessionId];
  running.process = std::move(process);
  if (!services_.loop) return;
  if (const int results = running.process->resultFd(); results >= 0)
    running.results =
        services_.loop->addFd(results, runloop::kReadable, [this, sessionId](unsigned) { TakeResults(sessionId); });
  running.process->watchExit(*services_.loop, [this, sessionId](purvek::Process&) { UpdaterEnded(sessionId); });
}

void CSoftwareUpdaterMgr::TakeResults(std::uint32_t sessionId) {
  auto running = updaters_.find(sessionId);
  if (running == updaters_.end() || !running->second.results) return;
  const int fd = running->second.process->resultFd();
  std::vector<plist::Dictionary> results;
  std::string packet(purvek::kMaxResultPacket, '\0');
  for (;;) {
    const ssize_t length = ::recv(fd, packet.data(), packet.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (length < 0 && errno == EINTR) continue;
    if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (length <= 0) {  // the updater's end is closed: it has sent all it will
      running->second.results->cancel();
      running->second.results.reset();
      break;
    }
    auto result = static_cast<std::size_t>(length) <= packet.size()
                      ? purvek::resultOfPacket(std::string_view(packet.data(), static_cast<std::size_t>(length)))
                      : std::nullopt;
    if (result)
      results.push_back(std::move(*result));
    else
      UPDATER_CLIENT_LOG(0, "### SoftwareUpdaterMgr, a result of the updater of session %u is unreadable (%zd bytes)",
                         sessionId, length);
  }
  // The handler may start sessions and their updaters: nothing of this one is used after.
  for (const plist::Dictionary& result : results) {
    if (resultHandler_) resultHandler_(result);
  }
}

void CSoftwareUpdaterMgr::UpdaterEnded(std::uint32_t sessionId) {
  auto running = updaters_.find(sessionId);
  if (running == updaters_.end() || running->second.ended) return;
  running->second.ended = true;
  // Everything the updater sent is in its channel by now; the session waits no longer
  // than it takes to read it.
  TakeResults(sessionId);
  services_.loop->perform([this, sessionId, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    auto ended = updaters_.find(sessionId);
    if (ended == updaters_.end()) return;
    if (ended->second.results) ended->second.results->cancel();
    ended->second.process->reap();
    UPDATER_CLIENT_LOG(2, "### SoftwareUpdaterMgr, the updater of session %u ended with status %d", sessionId,
                       ended->second.process->getTerminationStatus());
    updaters_.erase(ended);
    auto session = m_updateSessions.find(sessionId);
    if (session == m_updateSessions.end()) return;
    UPDATER_CLIENT_LOG(0, "### SoftwareUpdaterMgr, the updater of session %u ended before its final result",
                       sessionId);
    ProcessUpdateResult(session->second.action, sessionId, FailureResult(session->second.action), 0);
  });
}

std::uint16_t CSoftwareUpdaterMgr::FailureResult(Action action) {
  // An installation that never ran failed (4), so a pass of pending installations goes
  // on with its next record; every other action failed its download (2).
  return action == InstallUpdate ? 4 : 2;
}

void CSoftwareUpdaterMgr::FailLater(std::uint32_t sessionId, Action action) {
  if (!services_.loop) return;
  services_.loop->perform([this, sessionId, action, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired() && m_updateSessions.count(sessionId))
      ProcessUpdateResult(action, sessionId, FailureResult(action), 0);
  });
}

void CSoftwareUpdaterMgr::ProcessQueue(PackagePointer finished, bool succeeded) {
  UPDATER_CLIENT_LOG(2, "SoftwareUpdaterMgr::ProcessQueue after request for %s with result %d",
                     finished ? finished->GetProductName().c_str() : "(null)", succeeded ? 1 : 0);
  if (m_requestsQueue.empty() || !finished) return;
  const PackagePointer front = m_requestsQueue.front();
  if (front->GetProductName() != finished->GetProductName() ||
      front->GetProductVersion() != finished->GetProductVersion())
    return;
  m_requestsQueue.pop_front();
  if (succeeded && front->GetSoftwareId() == SoftwareId::DeviceFirmware) {
    auto firmware = std::stable_partition(m_requestsQueue.begin(), m_requestsQueue.end(), [](const PackagePointer& p) {
      return p->GetSoftwareId() != SoftwareId::DeviceFirmware;
    });
    for (auto it = firmware; it != m_requestsQueue.end(); ++it)
      UPDATER_CLIENT_LOG(2, "SoftwareUpdaterMgr::ProcessQueue removing extra FW request from queue %s",
                         (*it)->GetProductName().c_str());
    m_requestsQueue.erase(firmware, m_requestsQueue.end());
  }
  if (m_requestsQueue.empty()) return;
  UPDATER_CLIENT_LOG(2, "SoftwareUpdaterMgr::ProcessQueue Run next request - %s",
                     m_requestsQueue.front()->GetProductName().c_str());
  DoAction(DownloadUpdate, m_requestsQueue.front(), false, false);
}

CSoftwareUpdaterMgr::UpdateSessions::iterator CSoftwareUpdaterMgr::FindSoftwarePackageDescription(
    const PackagePointer& package) {
  if (!package) return m_updateSessions.end();
  for (auto it = m_updateSessions.begin(); it != m_updateSessions.end(); ++it) {
    if (package->Compare(it->second.package.get())) {
      UPDATER_CLIENT_LOG(3, "### SoftwareUpdaterMgr, matched package '%s' with existing package (session id: %d).",
                         package->GetProductName().c_str(), static_cast<int>(it->first));
      return it;
    }
  }
  return m_updateSessions.end();
}

}  // namespace Corvane::KDeviceMgr::KUpdater
