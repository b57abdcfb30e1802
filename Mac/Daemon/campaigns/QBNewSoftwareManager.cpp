/*
 * Runs two notices, one for the campaign and one for the finished download, each with its own
 * content, timer and delivered id. Content is built when first needed and kept; schedule arms a
 * timer whose end calls deliver. A click comes back through the handler registered in the
 * constructor, is told apart by the name in the notice's user info, and leads to a reminder, a
 * withdrawal or a posted request. After deInit neither timers nor deliveries happen any more.
 */
#include "Mac/Daemon/campaigns/QBNewSoftwareManager.h"

#include <QString>

#include <chrono>

#include "Mac/Common/ConfigReaders/ConfigDrivenLocale.h"
#include "Mac/Common/FoundationAdditions/NSLocale+CorvaneAdditions.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Common/OtherAdditions/Trace.h"

namespace {

constexpr const char* kTag = "QBNewSoftwareManager";
// The delays are in seconds: 20 minutes before the first display, then a day or a week for
// reminders. The stored intervals can replace them.
constexpr double kDisplayDelay = 1200;
constexpr double kOneDay = 86400;
constexpr double kOneWeek = 604800;

// The menu actions of both notices: identifier, title key, default reminder delay (none
// for "never").
struct MenuAction {
  const char* identifier;
  const char* titleKey;
  double reminderDelay;
};
constexpr MenuAction kTomorrow{"tomorrow", "tomorrow", kOneDay};
constexpr MenuAction kNextWeek{"next_week", "next week", kOneWeek};
constexpr MenuAction kNever{"never", "never", 0};
// The full menu of the install notice, and also the table in which clicks of both notices are
// looked up: an action added to a campaign's menu has to be here too, or its click does nothing.
constexpr MenuAction kMenuActions[] = {kTomorrow, kNextWeek, kNever};

// The campaign notice's texts and buttons by campaign.
struct CampaignNotice {
  std::int64_t campaign;
  const char* titleKey;  // nullptr: the beta title
  const char* informativeTextKey;
  const char* actionButtonKey;
  bool capitaliseActionButton;
  std::vector<MenuAction> menu;
};
// For campaign 1 the action button itself means "tomorrow", so its menu leaves that out; for
// campaign 2 the button asks for the download and the menu carries all three.
const CampaignNotice kCampaignNotices[] = {
    {1, nullptr, "Try next generation of Corv Brivel with a brand new design!", "tomorrow", false, {kNextWeek, kNever}},
    {2, "Next Generation Velmora", "The next generation is here!  Click to upgrade to Corv Velmora", "Download", true,
     {kTomorrow, kNextWeek, kNever}},
};
// createNotification recognises this row by its address, not by its campaign number.
const CampaignNotice kUnsupportedCampaign{0, "", "", "", false, {kNextWeek, kNever}};

// Each word's first letter upper case and the rest lower case, by Unicode's rules.
std::string capitalised(const std::string& text) {
  QString s = QString::fromStdString(text).toLower();
  bool wordStart = true;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i].isLetterOrNumber()) {
      if (wordStart) s[i] = s[i].toUpper();
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return s.toStdString();
}

// Gives an empty name for a notice of another sender, which then matches neither notice in
// userNotificationHandler and is ignored.
std::string nameOf(const desktop::UserNotice& notice) {
  const plist::Value* sender = notice.userInfo.get("NotificationSender");
  if (!sender || sender->stringOr("") != kDaemonUserNotificationSender) return {};
  const plist::Value* name = notice.userInfo.get("NotificationName");
  return name ? name->stringOr("") : std::string();
}

}  // namespace

// The handler captures `this`, so the object must stay at one address and deInit has to unregister
// it before the object goes.
QBNewSoftwareManager::QBNewSoftwareManager(Environment environment) : environment_(std::move(environment)) {
  if (environment_.notifications)
    handlerId_ = environment_.notifications->addActivationHandler(
        [this](const desktop::UserNotice& notice, int type, const std::string& action) {
          userNotificationHandler(notice, type, action);
        });
}

QBNewSoftwareManager::~QBNewSoftwareManager() { deInit(); }

// The handler has to be removed while the notifications pointer is still set, so the pointers are
// cleared last. An id of 0 means not registered, which keeps the destructor's call from removing
// it twice. Notices already on screen are left there.
void QBNewSoftwareManager::deInit() {
  if (environment_.notifications && handlerId_) environment_.notifications->removeActivationHandler(handlerId_);
  handlerId_ = 0;
  for (Scheduled* scheduled : {&notification_, &installNotification_})
    if (scheduled->timer) scheduled->timer->cancel();
  environment_.notifications = nullptr;
  environment_.loop = nullptr;
}

// Falls back to the key, which is itself readable English for the texts used here.
std::string QBNewSoftwareManager::text(const std::string& key) const {
  const std::string translated = environment_.localized ? environment_.localized(key) : std::string();
  return translated.empty() ? key : translated;
}

corv::Locale QBNewSoftwareManager::locale() const {
  return environment_.locale ? *environment_.locale : config_driven::systemLocale();
}

// The campaign is remembered even when the user has chosen "never", since the click handler
// decides by it. The display waits for the stored display interval: 60 there shows the notice
// after a minute, while 0 or no value gives the default of 1200 seconds.
void QBNewSoftwareManager::showUserNotificationForDeviceActiveCampaign(std::int64_t campaign) {
  activeCampaign_ = campaign;
  if (isNotificationShown()) return;
  if (!notification_.notice) notification_.notice = createNotification();
  schedule(notification_, timeIntervalForNotificationDisplayWithDefault(kDisplayDelay));
  corv::trace(kTag, 2, "%s user notification delivered", "showUserNotificationForDevice:activeCampaign:");
}

void QBNewSoftwareManager::showInstallBrivelNewUserNotification() {
  if (!installNotification_.notice) installNotification_.notice = createInstallNotification();
  // Cancels a reminder still armed, which would otherwise bring the notice up again after this
  // display.
  unschedule(installNotification_);
  deliver(installNotification_);
  corv::trace(kTag, 2, "%s install user notification delivered", "showInstallBrivelNewUserNotification");
}

void QBNewSoftwareManager::removeScheduledUserNotification() {
  if (notification_.notice) unschedule(notification_);
}

void QBNewSoftwareManager::removeScheduledInstallUserNotification() {
  if (installNotification_.notice) unschedule(installNotification_);
}

// Tells whether the user chose "never", not whether a notice is on screen at the moment.
bool QBNewSoftwareManager::isNotificationShown() const {
  const bool never = environment_.settings.flag(kNewSoftwareNotificationNeverKey);
  corv::trace(kTag, 2, "%s neverShownAgain: %d", "isNotificationShown", int(never));
  return never;
}

void QBNewSoftwareManager::setNotificationShownForKey(bool shown, const std::string& key) {
  environment_.settings.merge(plist::Dictionary{{key, shown}});
  corv::trace(kTag, 2, "%s shownt: %d for key: %s", "setNotificationShown:forKey:", int(shown), key.c_str());
}

// One stored interval overrides every reminder delay: with 3600 stored, "tomorrow" and "next week"
// both come back after an hour. Without it they keep 86400 and 604800.
double QBNewSoftwareManager::timeIntervalForNotificationWithDefault(double defaultSeconds) const {
  return environment_.settings.secondsOr(kNewSoftwareNotificationTimeIntervalKey, defaultSeconds);
}

double QBNewSoftwareManager::timeIntervalForNotificationDisplayWithDefault(double defaultSeconds) const {
  return environment_.settings.secondsOr(kNewSoftwareNotificationDisplayTimeIntervalKey, defaultSeconds);
}

desktop::UserNotice QBNewSoftwareManager::createNotification() const {
  // An unknown campaign still gets a notice, built from the fallback row, and a trace line.
  const CampaignNotice* row = &kUnsupportedCampaign;
  for (const auto& candidate : kCampaignNotices)
    if (candidate.campaign == activeCampaign_) row = &candidate;
  if (row == &kUnsupportedCampaign)
    corv::trace(kTag, 2, "%s Campaign: %ld is not supported.", "createNotification", long(activeCampaign_));
  desktop::UserNotice notice;
  if (row->titleKey)
    notice.title = row->titleKey[0] ? text(row->titleKey) : std::string();
  else
    notice.title = Branded::brandedString(text("New %CorvBrand% Beta Software"), locale(), environment_.brandDomains);
  notice.informativeText = row->informativeTextKey[0] ? text(row->informativeTextKey) : std::string();
  const std::string button = row->actionButtonKey[0] ? text(row->actionButtonKey) : std::string();
  notice.actionButtonTitle = row->capitaliseActionButton ? capitalised(button) : button;
  for (const MenuAction& action : row->menu) notice.additionalActions.emplace_back(action.identifier, text(action.titleKey));
  // nameOf reads this pair back when the notice is clicked; without it the click could not be
  // matched to a notice.
  notice.userInfo.set("NotificationSender", kDaemonUserNotificationSender);
  notice.userInfo.set("NotificationName", kNewSoftwareUserNotificationName);
  return notice;
}

desktop::UserNotice QBNewSoftwareManager::createInstallNotification() const {
  desktop::UserNotice notice;
  notice.title = text("Next Generation Velmora");
  notice.informativeText = text("The download is complete, you may now click to install the application");
  notice.actionButtonTitle = text("Install");
  for (const MenuAction& action : kMenuActions) notice.additionalActions.emplace_back(action.identifier, text(action.titleKey));
  notice.userInfo.set("NotificationSender", kDaemonUserNotificationSender);
  notice.userInfo.set("NotificationName", kNewSoftwareInstallUserNotificationName);
  return notice;
}

void QBNewSoftwareManager::userNotificationHandler(const desktop::UserNotice& notice, int activationType,
                                                   const std::string& actionIdentifier) {
  const std::string name = nameOf(notice);
  if (name == kNewSoftwareUserNotificationName) handleCampaignNotice(activationType, actionIdentifier);
  if (name == kNewSoftwareInstallUserNotificationName) handleInstallNotice(activationType, actionIdentifier);
}

// Decides by the current `activeCampaign_`, as the notice's user info does not carry the campaign
// number.
void QBNewSoftwareManager::handleCampaignNotice(int activationType, const std::string& actionIdentifier) {
  switch (activationType) {
    case desktop::kActivationContentsClicked:
      withdraw(notification_);
      corv::trace(kTag, 2, "%s NSUserNotificationActivationTypeContentsClicked", "userNotificationHandler:");
      if (activeCampaign_ == 1) {
        std::string url = environment_.webPage;
        // Swaps the first occurrence of the domain for the Japanese one. The test for an empty
        // domain matters because an empty search string is found at 0, and the replacement would
        // then be inserted before the address.
        if (CorvaneAdditions::isJapaneseLocale(locale()))
          if (const auto at = url.find(environment_.domain); at != std::string::npos && !environment_.domain.empty())
            url.replace(at, environment_.domain.size(), environment_.japaneseDomain);
        if (environment_.openURL) environment_.openURL(url);
      } else if (activeCampaign_ == 2) {
        post(environment_.downloadInstaller);
      } else {
        corv::trace(kTag, 2, "%s Campaign %ld is not supported now.", "userNotificationHandler:", long(activeCampaign_));
      }
      return;
    case desktop::kActivationActionButtonClicked:
      corv::trace(kTag, 2, "%s NSUserNotificationActivationTypeActionButtonClicked", "userNotificationHandler:");
      // The button of campaign 1 is a reminder, with a day as default; that of campaign 2 asks for
      // the download. Neither withdraws the notice here, unlike a click on its contents.
      if (activeCampaign_ == 1)
        schedule(notification_, timeIntervalForNotificationWithDefault(kOneDay));
      else if (activeCampaign_ == 2)
        post(environment_.downloadInstaller);
      else
        corv::trace(kTag, 2, "%s Campaign: %ld is not supported.", "userNotificationHandler:", long(activeCampaign_));
      return;
    case desktop::kActivationAdditionalActionClicked:
      for (const MenuAction& action : kMenuActions) {
        if (actionIdentifier != action.identifier) continue;
        // A delay of 0 marks "never", the one action that ends the reminders instead of arming the
        // next.
        if (action.reminderDelay > 0) {
          schedule(notification_, timeIntervalForNotificationWithDefault(action.reminderDelay));
        } else {
          unschedule(notification_);
          // Stored in the settings, so the choice outlasts this object; isNotificationShown reads
          // it before a campaign notice is scheduled again.
          setNotificationShownForKey(true, kNewSoftwareNotificationNeverKey);
        }
      }
      corv::trace(kTag, 2, "%s NSUserNotificationActivationTypeAdditionalActionClicked action identifier: %s",
                  "userNotificationHandler:", actionIdentifier.c_str());
      return;
    default:
      return;
  }
}

// A click on the contents and one on the button both ask for the installation; the contents click
// also withdraws the notice.
void QBNewSoftwareManager::handleInstallNotice(int activationType, const std::string& actionIdentifier) {
  switch (activationType) {
    case desktop::kActivationContentsClicked:
      withdraw(installNotification_);
      corv::trace(kTag, 2, "%s InstallNotification NSUserNotificationActivationTypeContentsClicked",
                  "userNotificationHandler:");
      post(environment_.installSoftware);
      return;
    case desktop::kActivationActionButtonClicked:
      corv::trace(kTag, 2, "%s InstallNotification NSUserNotificationActivationTypeActionButtonClicked",
                  "userNotificationHandler:");
      post(environment_.installSoftware);
      return;
    case desktop::kActivationAdditionalActionClicked:
      for (const MenuAction& action : kMenuActions) {
        if (actionIdentifier != action.identifier) continue;
        // "Never" cancels and withdraws this notice but stores no flag, so a later
        // showInstallBrivelNewUserNotification shows it again.
        if (action.reminderDelay > 0)
          schedule(installNotification_, timeIntervalForNotificationWithDefault(action.reminderDelay));
        else
          unschedule(installNotification_);
      }
      corv::trace(kTag, 2,
                  "%s InstallNotification NSUserNotificationActivationTypeAdditionalActionClicked action identifier: %s",
                  "userNotificationHandler:", actionIdentifier.c_str());
      return;
    default:
      return;
  }
}

// `scheduled` has to be one of the two members: its address decides which content is built, and
// the timer keeps a reference to it until it fires or is cancelled. A notice already on screen
// stays until deliver replaces it.
void QBNewSoftwareManager::schedule(Scheduled& scheduled, double delaySeconds) {
  if (!scheduled.notice)
    scheduled.notice = &scheduled == &notification_ ? createNotification() : createInstallNotification();
  // Each notice has at most one timer, so the last choice wins: "next week" after "tomorrow"
  // leaves just the weekly reminder.
  if (scheduled.timer) scheduled.timer->cancel();
  scheduled.timer.reset();
  if (!environment_.loop) return;
  // A negative stored interval gets through secondsOr, so it is clamped here and the notice comes
  // without delay.
  scheduled.timer = environment_.loop->addTimer(
      std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(std::max(0.0, delaySeconds))),
      [this, &scheduled] { deliver(scheduled); });
}

// Undoes both stages, the timer still waiting and the notice already shown; the built content is
// kept for the next schedule.
void QBNewSoftwareManager::unschedule(Scheduled& scheduled) {
  if (scheduled.timer) scheduled.timer->cancel();
  scheduled.timer.reset();
  withdraw(scheduled);
}

void QBNewSoftwareManager::deliver(Scheduled& scheduled) {
  if (!environment_.notifications || !scheduled.notice) return;
  // The same notice again replaces the one shown.
  withdraw(scheduled);
  scheduled.deliveredId = environment_.notifications->deliver(*scheduled.notice);
}

// An id of 0 means nothing is on screen, so a repeated call removes nothing.
void QBNewSoftwareManager::withdraw(Scheduled& scheduled) {
  if (environment_.notifications && scheduled.deliveredId) environment_.notifications->remove(scheduled.deliveredId);
  scheduled.deliveredId = 0;
}

// With a loop the request is handed to it instead of being called from the click handler; without
// one it is called directly. The first test is needed because calling an empty std::function
// throws.
void QBNewSoftwareManager::post(const std::function<void()>& request) {
  if (!request) return;
  if (environment_.loop)
    environment_.loop->perform(request);
  else
    request();
}
