#pragma once
// What the agent application and its server call of the new-software campaigns (one of
// the agent's neighbours, see app/Neighbours.h); the base answers "nothing there".

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

namespace agent {

// New-software campaigns and config-driven notices.
class CampaignServices {
 public:
  virtual ~CampaignServices() = default;
  virtual bool present() const { return false; }
  virtual std::int64_t activeCampaign() { return 0; }
  virtual std::vector<std::string> campaignDevices() { return {}; }
  virtual bool isVelmoraSoftwareInstalled() { return false; }
  virtual void showOSNotification() {}
  virtual void showInstallOSNotification() {}
  virtual void downloadNewSoftwareSettingsFile() {}
  virtual void setupNewSoftwareSettingsTimer(std::function<void()> /*onTimer*/) {}
  virtual void setupDaemonStartedCounter() {}
  virtual void downloadConfigDataFile() {}
  virtual std::optional<std::string> noticeText(const std::string& /*which*/, std::uint32_t) { return std::nullopt; }
  virtual bool forceShowDialogAgain() { return false; }
  // Device-information records of the devices the successor product handles.
  virtual plist::Array devicesInVelmoraList() { return {}; }
};

}  // namespace agent
