#include "Mac/Daemon/campaigns/AgentCampaignServices.h"

AgentCampaignServices::AgentCampaignServices(std::unique_ptr<QBCampaignNotificationShowManager> campaigns,
                                             std::unique_ptr<QBConfigDrivenNotificationDataManager> noticeData,
                                             std::function<plist::Array()> devicesInVelmoraList)
    : campaigns_(std::move(campaigns)),
      noticeData_(std::move(noticeData)),
      devicesInVelmoraList_(std::move(devicesInVelmoraList)) {}

std::vector<std::string> AgentCampaignServices::campaignDevices() {
  return campaigns_->campaignDevices().value_or(std::vector<std::string>{});
}

std::optional<std::string> AgentCampaignServices::noticeText(const std::string& which, std::uint32_t modelId) {
  if (which == "title") return noticeData_->titleTextForDevice(modelId);
  if (which == "info") return noticeData_->infoTextForDevice(modelId);
  if (which == "image") return noticeData_->imagePathForDevice(modelId);
  if (which == "cancel") return noticeData_->cancelButtonTextForDevice(modelId);
  if (which == "ok") return noticeData_->okButtonTextForDevice(modelId);
  return std::nullopt;
}
