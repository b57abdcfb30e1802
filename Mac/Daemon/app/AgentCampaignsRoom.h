#pragma once
// The successor product's devices and the new-software campaigns: the successor's device
// manager over the device library and the agent's device manager (whose delegate it is
// from the first device on, until the room ends), its list of devices both products
// support, and the campaigns over the desktop's notices, the Updates folder, the agent's
// texts and its device objects. Their download and install requests, and the successor's
// installed state, go to the agent's events. Its members
// are made in the order they are declared and end in the reverse order.
// May call: the agent's core and devices room, and the campaigns.

#include <memory>

#include "Mac/Daemon/campaigns/AgentCampaignServices.h"
#include "Mac/Daemon/campaigns/QBVelmoraCrossSupportedDevicesManager.h"
#include "Mac/Daemon/campaigns/QBVelmoraDeviceManager.h"

class AgentDeviceManager;

namespace agent {

class AgentCore;

class AgentCampaignsRoom {
 public:
  // The core and the device manager outlive the room.
  AgentCampaignsRoom(AgentCore& core, ::AgentDeviceManager& devices);
  ~AgentCampaignsRoom();
  AgentCampaignsRoom(const AgentCampaignsRoom&) = delete;
  AgentCampaignsRoom& operator=(const AgentCampaignsRoom&) = delete;

  const std::shared_ptr<AgentCampaignServices>& campaignServices() const { return campaignServices_; }

 private:
  ::AgentDeviceManager& devices_;
  // Made once the successor's manager is there; the successor's installed state reaches
  // the campaigns from then on.
  std::shared_ptr<AgentCampaignServices> campaignServices_;

 public:
  QBVelmoraCrossSupportedDevicesManager crossSupportedDevices;
  QBVelmoraDeviceManager velmoraDevices;
};

}  // namespace agent
