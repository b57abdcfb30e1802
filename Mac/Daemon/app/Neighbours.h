#pragma once
// The agent's neighbours that live outside the application folder: the update client, the
// plug-in host, analytics, the account backend, the legacy HID path, the on-screen notice
// centre, the new-software campaign managers, the microphone mute, the cross-computer
// feature. Each is the least the application and its server call of it. The agent always
// hands all nine; where a service could not start, the composition hands that service's
// own "unavailable" object (UnavailableUpdateClient, ...), never an object that silently
// does nothing. Everything is called on the main thread unless noted.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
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
  // Where the results of the updaters this client starts go, each as its updater sent it
  // through the channel the client handed it (none runs without a client); an empty
  // handler takes them no longer.
  virtual void setResultHandler(std::function<void(const plist::Dictionary&)>) {}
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

// One neighbour: shared, and never null. It has no empty state, so a set of neighbours that
// leaves one out does not compile; handing a null one throws std::invalid_argument.
template <class T>
class Neighbour {
 public:
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Neighbour(std::shared_ptr<U> object) : object_(std::move(object)) {  // NOLINT: a neighbour is its object
    if (!object_) throw std::invalid_argument("a neighbour of the agent is missing");
  }
  T* operator->() const { return object_.get(); }
  T& operator*() const { return *object_; }
  T* get() const { return object_.get(); }
  const std::shared_ptr<T>& shared() const { return object_; }

 private:
  std::shared_ptr<T> object_;
};

// Every neighbour is named where the set is made (`Neighbours{.updates = ..., ...}`).
struct Neighbours {
  Neighbour<SoftwareUpdateClient> updates;
  Neighbour<PluginHost> plugins;
  Neighbour<AgentAnalytics> analytics;
  Neighbour<AccountBackend> account;
  Neighbour<LegacyHidPath> legacyHid;
  Neighbour<NoticeServices> notices;
  Neighbour<CampaignServices> campaigns;
  Neighbour<ActionServices> actions;
  Neighbour<CrossComputer> crossComputer;
};

}  // namespace agent
