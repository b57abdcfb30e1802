#pragma once
// Decides when the new-software campaign notice is due and keeps the campaign data: copies
// the downloaded campaign settings into the global settings, derives the active campaign
// and its devices from them on every question, counts the agent's starts, remembers which
// campaign's notice was shown, checks the connected devices against the campaign's list,
// follows whether the successor product is installed, and arms the settings refresh.
// Owns the new-software manager that shows the notices. Used on the main loop.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Common/ConfigReaders/QBConfigFileParser.h"
#include "Mac/Daemon/campaigns/CampaignGlobalSettings.h"
#include "Mac/Daemon/campaigns/QBNewSoftwareManager.h"
#include "Platform/runloop/RunLoop.h"

inline constexpr const char* kNewSoftwareSettingsFileName = "NewSoftwareSettings";
inline constexpr const char* kDaemonStartedCounterKey = "CampingnNotificationDaemonStartedCounterKey";
inline constexpr const char* kBetaShownOnceKey = "NewSoftwareNotificationShowOnceOnStartKey";
inline constexpr const char* kReleaseShownOnceKey = "NewSoftwareReleaseNotificationShowOnceOnStartKey";
inline constexpr const char* kDaemonGlobalKeyNewSoftwareUninstalled = "newSoftwareUninstalled";
inline constexpr const char* kNewSoftwareSettingsTimeIntervalKey = "NewSoftwareSettingsTimeInterval";
inline constexpr const char* kNewSoftwareInstallNotification = "com.corvane.manager.newsoftwareinstall.notification";

class QBCampaignNotificationShowManager {
 public:
  struct Environment {
    // The global settings are the one part every environment must be given.
    explicit Environment(CampaignGlobalSettings globalSettings) : settings(std::move(globalSettings)) {}
    CampaignGlobalSettings settings;
    runloop::RunLoop* loop = nullptr;  // the refresh timers
    std::filesystem::path updatesFolder;
    // The model ids of the connected devices that stay with this product.
    std::function<std::vector<std::uint32_t>()> devicesModelIds;
    // Whether the successor product is installed, as its device manager tells at creation.
    std::function<bool()> velmoraSoftwareInstalled;
    // Tells the settings window that the installed state was reported.
    std::function<void()> postInstallStateNotification;
    // Seconds since 1970, for the whole-second refresh date (default: the system clock).
    std::function<double()> wallClock;
  };

  QBCampaignNotificationShowManager(Environment environment, std::unique_ptr<QBNewSoftwareManager> softwareManager);
  ~QBCampaignNotificationShowManager();

  std::int64_t activeCampaign() const;
  std::optional<std::vector<std::string>> campaignDevices() const;
  void showOSNotification();
  void showInstallOSNotification();
  void downloadNewSoftwareSettingsFile();
  void setupNewSoftwareSettingsTimer(std::function<void()> block);
  void setupDaemonStartedCounter();
  bool isVelmoraSoftwareInstalled() const { return velmoraSoftwareInstalled_; }
  void setVelmoraSoftwareInstalled(bool installed) { velmoraSoftwareInstalled_ = installed; }

  std::unique_ptr<QBConfigFileParser> fileParser() const;
  double daemonStartedCounter();
  bool isShownOnce() const;
  void setShownOnce();
  bool isNewSoftwareDevicesConnected() const;
  std::int64_t timeIntervalForNewSoftwareSettingsTimerWithDefault(std::int64_t defaultSeconds) const;
  // The successor product's installed state changed ("VelmoraSoftwareInstalledStateNotification").
  void velmoraInstallStateChangedNotification(bool installed);

  QBNewSoftwareManager& softwareManager() { return *softwareManager_; }

 private:
  Environment environment_;
  std::unique_ptr<QBNewSoftwareManager> softwareManager_;
  bool velmoraSoftwareInstalled_ = false;
  double daemonStartedCounter_ = 0;
  // The armed refresh timers: cancelled when the manager goes.
  std::vector<runloop::SourceRef> refreshTimers_;
};
