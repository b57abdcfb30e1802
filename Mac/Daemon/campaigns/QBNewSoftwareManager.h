#pragma once
// The two user notices of the new-software campaigns: the campaign notice (join the
// successor product's beta, or download it) and the install notice (its downloaded
// installer is ready). Each notice is built once per run and reused; its delivery is a
// timer on the main loop that a reminder moves; removing it from the scheduled ones
// cancels the timer and withdraws a shown notice. The user's "never" on the campaign
// notice is kept in the global settings; the install notice has no lasting "never".
//
// Not a shared instance: the campaign notice manager owns one. Used on the main loop.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Daemon/campaigns/CampaignGlobalSettings.h"
#include "Platform/desktop/UserNotifications.h"
#include "Platform/runloop/RunLoop.h"

inline constexpr const char* kNewSoftwareNotificationNeverKey = "NewSoftwareNotificationNeverKey";
inline constexpr const char* kNewSoftwareNotificationTimeIntervalKey = "NewSoftwareNotificationTimeIntervalKey";
inline constexpr const char* kNewSoftwareNotificationDisplayTimeIntervalKey =
    "NewSoftwareNotificationDisplayTimeIntervalKey";
inline constexpr const char* kNewSoftwareUserNotificationName = "NewSoftwareUserNotificationNameKey";
inline constexpr const char* kNewSoftwareInstallUserNotificationName = "NewSoftwareInstallUserNotificationNameKey";
inline constexpr const char* kDaemonUserNotificationSender = "com.corvane.brivel.daemon.user.notification";

class QBNewSoftwareManager {
 public:
  struct Environment {
    // The global settings and the brand's web domains (the notices' texts are branded with
    // them) are the parts every environment must be given.
    Environment(CampaignGlobalSettings globalSettings, corv::BrandDomains domains)
        : settings(std::move(globalSettings)), brandDomains(std::move(domains)) {}
    desktop::UserNotifications* notifications = nullptr;
    runloop::RunLoop* loop = nullptr;  // delivery timers; download and install requests are posted to it
    CampaignGlobalSettings settings;
    corv::BrandDomains brandDomains;
    std::function<void(const std::string& url)> openURL;
    std::function<void()> downloadInstaller;  // the successor's installer package is requested
    std::function<void()> installSoftware;    // its install action runs
    // The translated text of a key, empty without one (the key is shown then).
    std::function<std::string(const std::string&)> localized;
    std::optional<corv::Locale> locale;  // the user's unless given
    // The successor's web page, and the domain that a Japanese locale replaces in it.
    std::string webPage = "https://www.corvane.com/velmora";
    std::string domain = "corvane.com";
    std::string japaneseDomain = "corvanu.co.jp";
  };

  // Subscribes to the notices' activations.
  explicit QBNewSoftwareManager(Environment environment);
  ~QBNewSoftwareManager();
  QBNewSoftwareManager(const QBNewSoftwareManager&) = delete;
  QBNewSoftwareManager& operator=(const QBNewSoftwareManager&) = delete;
  // Stops observing and cancels both timers.
  void deInit();

  void showUserNotificationForDeviceActiveCampaign(std::int64_t campaign);
  void showInstallBrivelNewUserNotification();
  void removeScheduledUserNotification();
  void removeScheduledInstallUserNotification();

  bool isNotificationShown() const;
  void setNotificationShownForKey(bool shown, const std::string& key);
  double timeIntervalForNotificationWithDefault(double defaultSeconds) const;
  double timeIntervalForNotificationDisplayWithDefault(double defaultSeconds) const;

  desktop::UserNotice createNotification() const;
  desktop::UserNotice createInstallNotification() const;
  void userNotificationHandler(const desktop::UserNotice& notice, int activationType,
                               const std::string& actionIdentifier);

  std::int64_t activeCampaign() const { return activeCampaign_; }
  const std::optional<desktop::UserNotice>& notification() const { return notification_.notice; }
  const std::optional<desktop::UserNotice>& installNotification() const { return installNotification_.notice; }
  // Whether a notice's delivery timer is armed.
  bool isScheduled() const { return notification_.timer && notification_.timer->active(); }
  bool isInstallScheduled() const { return installNotification_.timer && installNotification_.timer->active(); }

 private:
  // One notice object: built once, delivered when its timer fires.
  struct Scheduled {
    std::optional<desktop::UserNotice> notice;
    runloop::SourceRef timer;
    std::uint32_t deliveredId = 0;
  };
  void schedule(Scheduled& scheduled, double delaySeconds);
  void unschedule(Scheduled& scheduled);
  void deliver(Scheduled& scheduled);
  void withdraw(Scheduled& scheduled);
  void handleCampaignNotice(int activationType, const std::string& actionIdentifier);
  void handleInstallNotice(int activationType, const std::string& actionIdentifier);
  std::string text(const std::string& key) const;
  corv::Locale locale() const;
  void post(const std::function<void()>& request);

  Environment environment_;
  desktop::UserNotifications::HandlerId handlerId_ = 0;
  Scheduled notification_;
  Scheduled installNotification_;
  std::int64_t activeCampaign_ = 0;
};
