/*
 * The start counter, the once-keys and the campaign itself live in the global settings and are
 * read again for each question, while the installed state is held in a member. showOSNotification
 * passes a row of checks over this data and then hands the campaign to the software manager, which
 * does the timing and display. The counter has to be raised by setupDaemonStartedCounter before
 * those checks can pass. Installing the successor product takes pending notices back.
 */
#include "Mac/Daemon/campaigns/QBCampaignNotificationShowManager.h"

#include <chrono>
#include <cmath>

#include "Mac/Common/ConfigReaders/ConfigValueKinds.h"
#include "Mac/Common/ConfigReaders/QBConfigFileReader.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/campaigns/UpdatesFolderFiles.h"

namespace {

constexpr const char* kTag = "QBCampaignNotificationShowManager";
// In seconds, one day; used when the settings hold no refresh interval or hold 0.
constexpr std::int64_t kRefreshDelay = 86400;

// The once-key of each campaign whose notice is shown at most once.
struct OnceKey {
  std::int64_t campaign;
  const char* key;
};
constexpr OnceKey kOnceKeys[] = {{QBConfigFileParser::kCampaignPublicBeta, kBetaShownOnceKey},
                                 {QBConfigFileParser::kCampaignRelease, kReleaseShownOnceKey}};

// Gives nullptr for a campaign without a row, 0 (no active campaign) included; callers take that
// as "nothing to remember".
const char* onceKeyOf(std::int64_t campaign) {
  for (const auto& row : kOnceKeys)
    if (row.campaign == campaign) return row.key;
  return nullptr;
}

double secondsSince1970() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

QBCampaignNotificationShowManager::QBCampaignNotificationShowManager(
    Environment environment, std::unique_ptr<QBNewSoftwareManager> softwareManager)
    : environment_(std::move(environment)), softwareManager_(std::move(softwareManager)) {
  // Asked once, here. Later changes arrive through velmoraInstallStateChangedNotification or the
  // setter. The body has to use `environment_`, as the parameter has already been moved from.
  velmoraSoftwareInstalled_ = environment_.velmoraSoftwareInstalled && environment_.velmoraSoftwareInstalled();
  corv::trace(kTag, 2, "%s VelmoraSoftwareInstalled: %d", "initWithVelmoraDeviceManager:newSoftwareManager:",
              int(velmoraSoftwareInstalled_));
}

QBCampaignNotificationShowManager::~QBCampaignNotificationShowManager() {
  for (const auto& timer : refreshTimers_) timer->cancel();
  if (softwareManager_) softwareManager_->deInit();
}

std::unique_ptr<QBConfigFileParser> QBCampaignNotificationShowManager::fileParser() const {
  return QBConfigFileParser::configFileParserWithPlistDictionary(environment_.settings.current());
}

// 0 stands for no campaign: a campaign number whose status is off is reported as 0 too.
std::int64_t QBCampaignNotificationShowManager::activeCampaign() const {
  const auto parser = fileParser();
  return parser->newSoftwareCampaignStatus() ? parser->newSoftwareCampaign() : 0;
}

// nullopt means the parser has no device list. A list value that is not an array gives an empty
// vector instead, and entries that are not strings are left out.
std::optional<std::vector<std::string>> QBCampaignNotificationShowManager::campaignDevices() const {
  const auto devices = fileParser()->newSoftwareCampaignDevices();
  if (!devices) return std::nullopt;
  std::vector<std::string> entries;
  if (const plist::Array* list = devices->asArray())
    for (const plist::Value& entry : *list)
      if (const std::string* text = entry.asString()) entries.push_back(*text);
  return entries;
}

double QBCampaignNotificationShowManager::daemonStartedCounter() {
  const plist::Dictionary settings = environment_.settings.current();
  const plist::Value* value = settings.get(kDaemonStartedCounterKey);
  daemonStartedCounter_ = value ? value->asReal().value_or(0) : 0;
  corv::trace(kTag, 2, "%s daemonStartedCounter: %f", "daemonStartedCounter", daemonStartedCounter_);
  return daemonStartedCounter_;
}

// A missing counter reads as 0, so the first call stores 1 and the second 2, the lowest count at
// which showOSNotification goes on. The member `daemonStartedCounter_` keeps the value read before
// the increase.
void QBCampaignNotificationShowManager::setupDaemonStartedCounter() {
  environment_.settings.merge(plist::Dictionary{{kDaemonStartedCounterKey, daemonStartedCounter() + 1.0}});
}

// A campaign without a once-key answers false here, and setShownOnce stores nothing for it.
bool QBCampaignNotificationShowManager::isShownOnce() const {
  const char* key = onceKeyOf(activeCampaign());
  const bool shown = key && environment_.settings.flag(key);
  corv::trace(kTag, 2, "%s isShowOnce: %d", "isShownOnce", int(shown));
  return shown;
}

void QBCampaignNotificationShowManager::setShownOnce() {
  if (const char* key = onceKeyOf(activeCampaign())) environment_.settings.merge(plist::Dictionary{{key, true}});
}

// The public beta needs one connected device on the campaign's list, the release needs all of them
// there. With devices A1 and B2 connected and just A1 listed, the beta answers true at A1; for the
// release `unmatched` goes from 2 to 1 and the answer is false.
bool QBCampaignNotificationShowManager::isNewSoftwareDevicesConnected() const {
  const std::vector<std::uint32_t> devices =
      environment_.devicesModelIds ? environment_.devicesModelIds() : std::vector<std::uint32_t>{};
  corv::trace(kTag, 2, "%s connected devices count: %d", "isNewSoftwareDevicesConnected", int(devices.size()));
  const auto parser = fileParser();
  const std::int64_t campaign = parser->newSoftwareCampaignStatus() ? parser->newSoftwareCampaign() : 0;
  const auto list = parser->newSoftwareCampaignDevices();
  const plist::Array* entries = list ? list->asArray() : nullptr;
  // Without this test no connected devices would leave `unmatched` at 0, and the release campaign
  // would count as matched.
  if (devices.empty() || !entries || entries->empty()) return false;
  std::size_t unmatched = devices.size();
  for (std::uint32_t modelId : devices) {
    for (const plist::Value& entry : *entries) {
      if (config_values::hexModelId(entry) != modelId) continue;
      corv::trace(kTag, 2, "%s matched device with model id: %d", "isNewSoftwareDevicesConnected", int(modelId));
      if (campaign == QBConfigFileParser::kCampaignPublicBeta) return true;
      --unmatched;
      // Stops at the first match so that a model listed twice is counted once; a second decrement
      // would spoil the unsigned count.
      break;
    }
  }
  return campaign == QBConfigFileParser::kCampaignRelease && unmatched == 0;
}

// Each check returns without side effects on the stored campaign data, so a notice held back now
// can still be shown by a later call.
void QBCampaignNotificationShowManager::showOSNotification() {
  if (daemonStartedCounter() < 2) return;
  const std::int64_t campaign = activeCampaign();
  if (campaign == 0) return;
  if (!isNewSoftwareDevicesConnected()) return;
  if (isShownOnce()) return;
  if (velmoraSoftwareInstalled_) return;
  // Stored after all the checks have passed and before the notice appears: the software manager
  // arms a timer for it, so the key records that the notice was handed over, not that the user saw
  // it.
  setShownOnce();
  softwareManager_->showUserNotificationForDeviceActiveCampaign(campaign);
  corv::trace(kTag, 2, "%s notification delivered.", "showOSNotification");
}

void QBCampaignNotificationShowManager::showInstallOSNotification() {
  softwareManager_->showInstallBrivelNewUserNotification();
  corv::trace(kTag, 2, "%s install notification delivered.", "showInstallOSNotification");
}

void QBCampaignNotificationShowManager::downloadNewSoftwareSettingsFile() {
  const auto file = updates_folder::pick(environment_.updatesFolder, kNewSoftwareSettingsFileName, ".json",
                                         updates_folder::Pick::Last);
  if (!file) return;
  // A file that cannot be read counts as an empty dictionary.
  const plist::Dictionary read = QBConfigFileJSONReader(file->string()).readConfigFile().value_or(plist::Dictionary{});
  plist::Dictionary entries;
  const std::pair<const char*, const char*> copies[] = {{kCampaignKey, kPlistCampaignKey},
                                                        {kCampaignStatusKey, kPlistCampaignStatusKey},
                                                        {kCampaignDevicesKey, kPlistCampaignDevicesKey},
                                                        {kCampaignsKey, kPlistCampaignsKey}};
  // A value of the wrong kind is not copied (it counts as missing); a file of three or more
  // keys without one of the first three leaves that stored key as it was.
  for (const auto& [key, storedKey] : copies)
    if (config_values::hasValueOfItsKind(read, key)) entries.set(storedKey, *read.get(key));
  // The copied values go out in one merge, under their stored names; with nothing to copy the
  // settings are not written at all.
  if (!entries.empty()) environment_.settings.merge(entries);
}

// A value that does not read as an integer counts as 0 and so gives the default. A negative one is
// returned, and the timer setup clamps the resulting delay.
std::int64_t QBCampaignNotificationShowManager::timeIntervalForNewSoftwareSettingsTimerWithDefault(
    std::int64_t defaultSeconds) const {
  const plist::Dictionary settings = environment_.settings.current();
  const plist::Value* value = settings.get(kNewSoftwareSettingsTimeIntervalKey);
  const std::int64_t seconds = value ? value->readInteger().value_or(0) : 0;
  return seconds != 0 ? seconds : defaultSeconds;
}

void QBCampaignNotificationShowManager::setupNewSoftwareSettingsTimer(std::function<void()> block) {
  if (!environment_.loop || !block) return;
  // Due at a whole second: now cut to its second, plus the delay.
  const double now = environment_.wallClock ? environment_.wallClock() : secondsSince1970();
  // With now at 1000.7 and the default of 86400, `due` is 1000 + 86400 = 87400 and the delay
  // 86399.3 seconds. A negative stored interval puts `due` in the past, and the delay becomes 0.
  const double due = std::floor(now) + double(timeIntervalForNewSoftwareSettingsTimerWithDefault(kRefreshDelay));
  const auto delay = std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(std::max(0.0, due - now)));
  // Timers that have run are dropped here so the list does not grow with each new setup. Timers
  // still armed stay, so a second call adds a timer and does not replace the first.
  std::erase_if(refreshTimers_, [](const runloop::SourceRef& timer) { return !timer->active(); });
  refreshTimers_.push_back(environment_.loop->addTimer(delay, std::move(block)));
}

void QBCampaignNotificationShowManager::velmoraInstallStateChangedNotification(bool installed) {
  // Has to come before the member is overwritten, since it compares the old state with the new
  // one. The mark is stored when the state goes from installed to not installed; a repeated "not
  // installed" adds nothing.
  if (!installed && velmoraSoftwareInstalled_)
    environment_.settings.merge(plist::Dictionary{{kDaemonGlobalKeyNewSoftwareUninstalled, true}});
  velmoraSoftwareInstalled_ = installed;
  corv::trace(kTag, 2, "%s VelmoraSoftwareInstalled: %d", "velmoraInstallStateChangedNotification:", int(installed));
  // With the successor installed neither notice has a purpose, so armed timers are cancelled and
  // notices on screen withdrawn.
  if (installed) {
    softwareManager_->removeScheduledUserNotification();
    softwareManager_->removeScheduledInstallUserNotification();
  }
  // Sent for every report, even when the state is the same as before.
  if (environment_.postInstallStateNotification) environment_.postInstallStateNotification();
}
