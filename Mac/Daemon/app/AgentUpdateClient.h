#pragma once
// The agent's update client: the application's and the settings server's calls on the
// update manager, its texts set at start, the packages asked for by name mapped to their
// descriptions, and the updater this client started recognised by its process.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Mac/Daemon/app/Neighbours.h"
#include "Mac/Daemon/updates/CSoftwareUpdaterMgr.h"

namespace agent {

class AgentUpdateClient : public SoftwareUpdateClient {
 public:
  using Localized = std::function<std::string(const std::string& key)>;

  // `services` and `notices` as the manager takes them; the notice history is the client's
  // own when none is given. The notice texts are `localized`'s, the key itself where it
  // has none.
  AgentUpdateClient(Corvane::KDeviceMgr::KUpdater::CSoftwareUpdaterMgr::Services services,
                    std::shared_ptr<Corvane::KDeviceMgr::UI::Notifications::UINotificationMgr> notices,
                    const Localized& localized);

  void setUserId(const std::string& uid) override { manager_->SetUid(uid); }
  void removeTemporaryFiles() override { manager_->RemoveTemporaryFiles(); }
  bool checkForPendingPackages() override { return manager_->CheckForPendingPackages(); }
  void notifyPendingUpdates() override { manager_->NotifyPendingUpdates(); }
  void installPendingPackages() override { manager_->InstallPendingPackages(); }
  bool isRequestsQueueEmpty() override { return manager_->IsRequestsQueueEmpty(); }
  void abortCurrentOperation() override { manager_->AbortCurrentOperation(); }
  void enqueueCorvMgrPackageRequest(const std::vector<std::uint64_t>& deviceIds) override {
    manager_->EnqueueCorvMgrPackageRequest(deviceIds);
  }
  void enqueueFirmwarePackageRequest(std::uint64_t productId, const std::string& version,
                                     std::int32_t busType) override {
    manager_->EnqueueFirmwarePackageRequest(productId, version, static_cast<std::uint32_t>(busType));
  }
  void enqueueCorvVelmoraPackageRequest() override { manager_->EnqueueCorvVelmoraPackageRequest(); }
  void installCorvVelmoraPackage() override { manager_->InstallCorvVelmoraPackage(); }
  // "Ambrel", "firstrun", "npidevices", "NewSoftwareSettings", "configdialogpackage", the
  // config-driven images and "video:<product id>"; another name is refused and logged.
  void downloadPackage(const std::string& package, bool automaticCheck) override;
  void processUpdateResult(int action, std::int64_t contextId, std::uint16_t result, int error) override;
  void setResultHandler(std::function<void(const plist::Dictionary&)> handler) override {
    manager_->SetResultHandler(std::move(handler));
  }

  Corvane::KDeviceMgr::KUpdater::CSoftwareUpdaterMgr& manager() { return *manager_; }

 private:
  std::unique_ptr<QBNotificationHistory> ownHistory_;
  std::unique_ptr<Corvane::KDeviceMgr::KUpdater::CSoftwareUpdaterMgr> manager_;
};

}  // namespace agent
