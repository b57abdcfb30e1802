#include "Mac/Daemon/devices/QBDeviceFileVaultManager.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Common/OtherAdditions/RootVolumeEncryption.h"

namespace {

constexpr const char* kTag = "QBDeviceFileVaultManager";

constexpr const char* kShownOnStartKey = "NotificationShowOnceOnStartKey";
constexpr const char* kShownOnUpdateKey = "NotificationShowOnceOnUpdate";
constexpr const char* kShownOnArrivalKey = "NotificationShowOnceOnArrivalKey";
constexpr const char* kTimeIntervalKey = "NotificationTimeIntervalKey";
// When a reminder the user asked for is due (seconds since 1970), kept until it is shown.
constexpr const char* kReminderDateKey = "NotificationReminderDateKey";

constexpr const char* kSenderValue = "com.corvane.brivel.daemon.user.notification";
constexpr const char* kNameValue = "FileVaultManagerUserNotificationNameKey";
constexpr const char* kArticlePath = "/hc/en-001/articles/360037899233";

constexpr double kOneDay = 86400;
constexpr double kOneWeek = 604800;

// The shown flag of each state.
struct StateKey {
  std::int64_t state;
  const char* key;
};
constexpr StateKey kShownKeys[] = {
    {QBDeviceFileVaultManager::kStateAgentStart, kShownOnStartKey},
    {QBDeviceFileVaultManager::kStateSoftwareUpdated, kShownOnUpdateKey},
    {QBDeviceFileVaultManager::kStateDeviceArrival, kShownOnArrivalKey},
};

// The reminders the notice offers: action identifier, default delay, analytics action.
struct Reminder {
  const char* identifier;
  double defaultInterval;
  const char* analyticsAction;
};
constexpr Reminder kReminders[] = {
    {"tomorrow", kOneDay, "Tomorrow"},
    {"next_week", kOneWeek, "NextWeek"},
};


// The translated text, or the key itself (the untranslated text) without a translation.
std::string text(const device_strings::Lookup& texts, const std::string& key) {
  std::string translated = texts(key);
  return translated.empty() ? key : translated;
}

double secondsSince1970() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

QBDeviceFileVaultManager::QBDeviceFileVaultManager(device_strings::Lookup texts) : texts_(std::move(texts)) {
  if (!texts_) throw std::invalid_argument("QBDeviceFileVaultManager: no lookup of the agent's texts");
}

QBDeviceFileVaultManager::~QBDeviceFileVaultManager() { deInit(); }

void QBDeviceFileVaultManager::init(Environment environment, QBSettingsManager& settings) {
  deInit();
  environment_ = std::move(environment);
  settings_ = &settings;
  state_ = kStateNone;
  if (environment_.notifications)
    handlerId_ = environment_.notifications->addActivationHandler(
        [this](const desktop::UserNotice& notice, int type, const std::string& action) {
          userNotificationHandler(notice, type, action);
        });
  // A reminder asked for in an earlier run is still due.
  const plist::Dictionary global = globalSettings();
  if (const plist::Value* due = global.get(kReminderDateKey); due && due->asReal()) armReminder(*due->asReal());
}

void QBDeviceFileVaultManager::deInit() {
  if (environment_.notifications && handlerId_) environment_.notifications->removeActivationHandler(handlerId_);
  handlerId_ = 0;
  if (reminder_) reminder_->cancel();
  reminder_.reset();
  // The notice service and the loop may end after this; nothing here reaches them again.
  environment_.notifications = nullptr;
  environment_.loop = nullptr;
  settings_ = nullptr;
  deliveredId_ = 0;
}

void QBDeviceFileVaultManager::showUserNotificationForDevice(QBDravikDevice& device) {
  showUserNotificationForDevice(NoticeDevice{isDeviceBLE(device), device.productId(), device.unitId()});
}

void QBDeviceFileVaultManager::showUserNotificationForDevice(const NoticeDevice& device) {
  corv::trace(kTag, 2, "%s", "showUserNotificationForDevice");
  if (!device.bluetoothLowEnergy || !isFileVault() || isNotificationShown()) return;
  setNotificationShown(true);
  deliver();
  corv::trace(kTag, 2, "%s user notification delivered", "showUserNotificationForDevice");
  currentProductID_ = device.productId;
  currentUnitID_ = device.unitId;
  sendAnalytics("Show", "");
}

void QBDeviceFileVaultManager::deliver() {
  if (!environment_.notifications) return;
  if (!notification_) notification_ = createNotification();
  if (deliveredId_) environment_.notifications->remove(deliveredId_);
  deliveredId_ = environment_.notifications->deliver(*notification_);
}

bool QBDeviceFileVaultManager::isNotificationShown() const {
  const char* key = "";
  for (const auto& entry : kShownKeys)
    if (entry.state == state_) key = entry.key;
  const plist::Dictionary settings = globalSettings();
  const plist::Value* value = settings.get(key);
  const bool shown = value && value->readBool().value_or(false);
  corv::trace(kTag, 2, "%s result: %d for key: %s", "isNotificationShown", int(shown), key);
  return shown;
}

void QBDeviceFileVaultManager::setNotificationShown(bool) {
  if (state_ == kStateSoftwareUpdated) {
    setNotificationShownForKey(true, kShownOnUpdateKey);
    return;
  }
  setNotificationShownForKey(true, kShownOnArrivalKey);
  setNotificationShownForKey(true, kShownOnStartKey);
}

void QBDeviceFileVaultManager::setNotificationShownForKey(bool shown, const std::string& key) {
  corv::trace(kTag, 2, "%s shownt: %d for key: %s", "setNotificationShown:forKey:", int(shown), key.c_str());
  updateGlobalSettings(plist::Dictionary{{key, shown}});
}

bool QBDeviceFileVaultManager::isFileVault() const {
  const bool on =
      environment_.rootVolumeEncrypted ? environment_.rootVolumeEncrypted() : RootVolumeEncryption().rootIsEncrypted();
  corv::trace(kTag, 2, "%s result: %d", "isFileVault", int(on));
  return on;
}

bool QBDeviceFileVaultManager::isDeviceBLE(QBDravikDevice& device) {
  // The firmware-information implementation's transport code (3 for Bluetooth Low Energy);
  // a device without one counts as not Bluetooth Low Energy.
  const bool ble = device.isBLEDevice();
  corv::trace(kTag, 2, "%s result: %d", "isDeviceBLE", int(ble));
  return ble;
}

double QBDeviceFileVaultManager::timeIntervalForNotificationWithDefault(double defaultInterval) const {
  const plist::Dictionary settings = globalSettings();
  const plist::Value* value = settings.get(kTimeIntervalKey);
  const std::optional<double> seconds = value ? value->asReal() : std::nullopt;
  if (seconds && *seconds != 0 && std::isfinite(*seconds)) return *seconds;
  return defaultInterval;
}

desktop::UserNotice QBDeviceFileVaultManager::createNotification() const {
  desktop::UserNotice notice;
  notice.title = text(texts_, "FileVault is enabled");
  notice.informativeText = text(texts_, "You may experience issue with Corvane devices. Learn more.");
  notice.actionButtonTitle = text(texts_, "Later");
  notice.otherButtonTitle = text(texts_, "Ignore");
  notice.additionalActions = {{"tomorrow", text(texts_, "Tomorrow")}, {"next_week", text(texts_, "Next week")}};
  notice.userInfo.set("NotificationSender", kSenderValue);
  notice.userInfo.set("NotificationName", kNameValue);
  return notice;
}

std::string QBDeviceFileVaultManager::supportArticleURL() const { return environment_.supportHost + kArticlePath; }

void QBDeviceFileVaultManager::userNotificationHandler(const desktop::UserNotice& notice, int activationType,
                                                       const std::string& actionIdentifier) {
  corv::trace(kTag, 2, "%s", "userNotificationHandler");
  const plist::Value* name = notice.userInfo.get("NotificationName");
  const plist::Value* sender = notice.userInfo.get("NotificationSender");
  if (!name || name->stringOr("") != kNameValue || !sender || sender->stringOr("") != kSenderValue) return;
  switch (activationType) {
    case desktop::kActivationContentsClicked:
    case desktop::kActivationActionButtonClicked: {
      if (environment_.notifications && deliveredId_) environment_.notifications->remove(deliveredId_);
      deliveredId_ = 0;
      const std::string url = supportArticleURL();
      if (environment_.openURL) environment_.openURL(url);
      sendAnalytics("OpenUrl", url);
      return;
    }
    case desktop::kActivationAdditionalActionClicked:
      for (const auto& reminder : kReminders) {
        if (actionIdentifier != reminder.identifier) continue;
        const double now = environment_.wallClock ? environment_.wallClock() : secondsSince1970();
        if (!notification_) notification_ = createNotification();
        scheduleReminderAt(now + timeIntervalForNotificationWithDefault(reminder.defaultInterval));
        sendAnalytics(reminder.analyticsAction, "");
        return;
      }
      return;
    default:
      return;
  }
}

void QBDeviceFileVaultManager::scheduleReminderAt(double dueDate) {
  updateGlobalSettings(plist::Dictionary{{kReminderDateKey, dueDate}});
  armReminder(dueDate);
}

void QBDeviceFileVaultManager::armReminder(double dueDate) {
  if (reminder_) reminder_->cancel();
  reminder_.reset();
  if (!environment_.loop || !std::isfinite(dueDate)) return;
  const double now = environment_.wallClock ? environment_.wallClock() : secondsSince1970();
  const double wait = std::max(0.0, dueDate - now);
  reminder_ = environment_.loop->addTimer(
      std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(wait)), [this] {
        reminder_.reset();
        removeGlobalSetting(kReminderDateKey);
        deliver();
        corv::trace(kTag, 2, "%s reminder delivered", "userNotificationHandler");
      });
}

void QBDeviceFileVaultManager::sendAnalytics(const std::string& action, const std::string& url) const {
  if (environment_.analytics) environment_.analytics(action, url, currentProductID_, currentUnitID_);
}

plist::Dictionary QBDeviceFileVaultManager::globalSettings() const {
  return settings_ ? settings_->accessGlobalSettings() : plist::Dictionary{};
}

void QBDeviceFileVaultManager::removeGlobalSetting(const std::string& key) const {
  if (settings_) settings_->removeGlobalSettingsForkey(key);
}

void QBDeviceFileVaultManager::updateGlobalSettings(const plist::Dictionary& settings) const {
  if (settings_) settings_->updateGlobalSettings(settings);
}
