#pragma once
// The agent's neighbours that live outside the application folder: the update client, the
// plug-in host, analytics, the account backend, the legacy HID path, the on-screen notice
// centre, the new-software campaign managers, the microphone mute, the cross-computer
// feature. Each is the least the application and its server call of it. Until a
// neighbour's own folder supplies it, the base class stands in: it does nothing and
// answers "nothing there" (empty, false, 0), which is how the agent behaves when the
// neighbour is absent. Everything is called on the main thread unless noted.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/account/AccountBackend.h"
#include "Mac/Daemon/backup/PluginInstaller.h"
#include "Mac/Daemon/plugins/PluginHost.h"
#include "Mac/Daemon/campaigns/CampaignServices.h"
#include "Mac/Daemon/devices/legacy/LegacyHidPath.h"
#include "Mac/Daemon/travex/CrossComputer.h"
#include "Platform/plist/Value.h"

namespace agent {

// The software update client.
class SoftwareUpdateClient {
 public:
  virtual ~SoftwareUpdateClient() = default;
  virtual void setUserId(const std::string&) {}
  virtual void removeTemporaryFiles() {}
  virtual bool checkForPendingPackages() { return false; }
  virtual void notifyPendingUpdates() {}
  virtual void installPendingPackages() {}
  virtual bool isRequestsQueueEmpty() { return true; }
  virtual void abortCurrentOperation() {}
  virtual void enqueueCorvMgrPackageRequest(const std::vector<std::uint64_t>&) {}
  virtual void enqueueFirmwarePackageRequest(std::uint64_t, const std::string&, std::int32_t) {}
  virtual void enqueueCorvVelmoraPackageRequest() {}
  virtual void installCorvVelmoraPackage() {}
  // A download of the named package ("Ambrel", "firstrun", "npidevices", ...).
  virtual void downloadPackage(const std::string&, bool /*automaticCheck*/) {}
  virtual void processUpdateResult(int /*action*/, std::int64_t /*contextId*/, std::uint16_t /*result*/,
                                   int /*error*/) {}
  // Whether `process` is the updater this client started and still runs: only its results
  // are taken (none runs without a client). The client keeps the updater as its child (or a
  // pidfd of it) and answers false once it has ended, so no other process can carry its id.
  virtual bool isRunningUpdater(pid_t /*process*/) { return false; }
};

// Agent analytics.
class AgentAnalytics {
 public:
  virtual ~AgentAnalytics() = default;
  virtual void onAppStarted() {}
  virtual void startListeningForDistributedDaemonNotifications() {}
  virtual bool analyticsEnabled() { return false; }
  virtual void onUserOptedIn(bool) {}
  virtual void onAppQuit() {}
  // May throw; the termination logs it and goes on.
  virtual void closeAnalytics() {}
  virtual void gatherUserPrivileges(int /*1 standard, 2 admin*/, bool /*silent*/) {}
  virtual void deviceArrived(const std::string& /*kind*/, std::uint32_t, std::uint32_t, std::uint32_t,
                             const std::string& /*status*/, const plist::Dictionary&) {}
  virtual void deviceDeparted(const std::string& /*kind*/, std::uint32_t, std::uint32_t, const std::string&) {}
  virtual void sendBluetoothReportWithDictionary(const plist::Dictionary&) {}
  virtual void startBluetoothReport() {}
  // The disk-encryption notice: "Show", "OpenUrl", "Tomorrow" or "NextWeek".
  virtual void fileVaultNotificationDisplayedUrlForProductUnitId(const std::string& /*action*/,
                                                                 const std::string& /*url*/, std::uint64_t /*pid*/,
                                                                 std::uint64_t /*unitId*/) {}
};

// On-screen notices, the permission windows, the menu-bar items and the notice history.
class NoticeServices {
 public:
  virtual ~NoticeServices() = default;
  virtual void suspend() {}
  virtual void resume() {}
  virtual void flushNotifications() {}
  virtual void saveInputMonitoringState() {}
  virtual void requestApprovalsIfNeeded() {}
  virtual void accessibilityCheck() {}
  virtual void showInputMonitoringPrompt() {}
  virtual void setShowTravexStatusItem(bool) {}
  virtual void capsLockMenuOff() {}
  virtual void theatreSessionDidResignActive() {}
  virtual void theatreApplicationWillTerminate() {}
  virtual bool hasFirmwareNoticeFor(const std::string& /*key*/) { return false; }
};

// Microphone mute and the task registry's defaults.
class ActionServices {
 public:
  virtual ~ActionServices() = default;
  virtual void verifyandUnmute() {}
  virtual bool isMicrophoneMute() { return false; }
  virtual bool isNotifShown() { return false; }
  virtual void showMuteMicrophoneNotif(bool) {}
  virtual std::optional<plist::Dictionary> defaultAssignmentDataForTask(std::int32_t) { return std::nullopt; }
};

struct Neighbours {
  std::shared_ptr<SoftwareUpdateClient> updates = std::make_shared<SoftwareUpdateClient>();
  std::shared_ptr<PluginHost> plugins = std::make_shared<PluginHost>();
  std::shared_ptr<AgentAnalytics> analytics = std::make_shared<AgentAnalytics>();
  std::shared_ptr<AccountBackend> account = std::make_shared<AccountBackend>();
  std::shared_ptr<LegacyHidPath> legacyHid = std::make_shared<LegacyHidPath>();
  std::shared_ptr<NoticeServices> notices = std::make_shared<NoticeServices>();
  std::shared_ptr<CampaignServices> campaigns = std::make_shared<CampaignServices>();
  std::shared_ptr<ActionServices> actions = std::make_shared<ActionServices>();
  std::shared_ptr<CrossComputer> crossComputer = std::make_shared<CrossComputer>();
};

}  // namespace agent
