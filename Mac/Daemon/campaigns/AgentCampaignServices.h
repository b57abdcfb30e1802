#pragma once
// The agent's campaign services: the campaign notice manager (with its new-software
// manager) and the config-driven notice data manager behind agent::CampaignServices, as
// the settings-interface server and the application delegate call them.

#include <functional>
#include <memory>

#include "Mac/Daemon/campaigns/CampaignServices.h"
#include "Mac/Daemon/campaigns/QBCampaignNotificationShowManager.h"
#include "Mac/Daemon/campaigns/QBConfigDrivenNotificationDataManager.h"

class AgentCampaignServices : public agent::CampaignServices {
 public:
  AgentCampaignServices(std::unique_ptr<QBCampaignNotificationShowManager> campaigns,
                        std::unique_ptr<QBConfigDrivenNotificationDataManager> noticeData,
                        std::function<plist::Array()> devicesInVelmoraList = nullptr);

  bool present() const override { return true; }
  std::int64_t activeCampaign() override { return campaigns_->activeCampaign(); }
  std::vector<std::string> campaignDevices() override;
  bool isVelmoraSoftwareInstalled() override { return campaigns_->isVelmoraSoftwareInstalled(); }
  void showOSNotification() override { campaigns_->showOSNotification(); }
  void showInstallOSNotification() override { campaigns_->showInstallOSNotification(); }
  void downloadNewSoftwareSettingsFile() override { campaigns_->downloadNewSoftwareSettingsFile(); }
  void setupNewSoftwareSettingsTimer(std::function<void()> onTimer) override {
    campaigns_->setupNewSoftwareSettingsTimer(std::move(onTimer));
  }
  void setupDaemonStartedCounter() override { campaigns_->setupDaemonStartedCounter(); }
  void downloadConfigDataFile() override { noticeData_->downloadConfigDataFile(); }
  // "title", "info", "image", "cancel" or "ok".
  std::optional<std::string> noticeText(const std::string& which, std::uint32_t modelId) override;
  bool forceShowDialogAgain() override { return noticeData_->forceShowDialogAgain(); }
  plist::Array devicesInVelmoraList() override { return devicesInVelmoraList_ ? devicesInVelmoraList_() : plist::Array{}; }

  QBCampaignNotificationShowManager& campaignManager() { return *campaigns_; }

 private:
  std::unique_ptr<QBCampaignNotificationShowManager> campaigns_;
  std::unique_ptr<QBConfigDrivenNotificationDataManager> noticeData_;
  std::function<plist::Array()> devicesInVelmoraList_;
};
