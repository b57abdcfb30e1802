#pragma once
// The notice about disk encryption: while the root file system is encrypted, the maker's
// Bluetooth Low Energy devices may not behave as expected, so the first such device added
// (once per installation, once more after a software update) brings a notice linking to the
// support article, with reminders for tomorrow or next week.
//
// The agent's composition makes one with the lookup of its texts (the notice's texts are
// their translations, else the English text) and fills in its surroundings at start-up; the
// application delegate, the settings store and the device manager (through the agent's
// device services) set the state (why the check runs), the settings-interface server asks
// for the notice on every device it registers. Used on the main loop.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Mac/Daemon/features/DeviceStrings.h"
#include "Platform/desktop/UserNotifications.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

class QBDravikDevice;
class QBSettingsManager;

class QBDeviceFileVaultManager {
 public:
  enum State : std::int64_t { kStateNone = 0, kStateAgentStart = 1, kStateSoftwareUpdated = 2, kStateDeviceArrival = 3 };

  // What the manager needs of the agent. Missing pieces make the manager quiet: no notice
  // service or loop, no notice or reminder.
  struct Environment {
    desktop::UserNotifications* notifications = nullptr;
    runloop::RunLoop* loop = nullptr;                // reminders are timers on it
    std::function<double()> wallClock;               // seconds since 1970; due dates outlive the process
    std::function<bool()> rootVolumeEncrypted;       // default: RootVolumeEncryption
    std::function<void(const std::string& url)> openURL;
    // action ("Show", "OpenUrl", "Tomorrow", "NextWeek"), URL, product id, unit id.
    std::function<void(const std::string&, const std::string&, std::uint64_t, std::uint64_t)> analytics;
    std::string supportHost = "https://support.corvane.com";
  };

  // What a notice needs to know of a device.
  struct NoticeDevice {
    bool bluetoothLowEnergy = false;
    std::uint64_t productId = 0;
    std::uint64_t unitId = 0;
  };

  // `texts` answers (an empty lookup: std::invalid_argument).
  explicit QBDeviceFileVaultManager(device_strings::Lookup texts);
  ~QBDeviceFileVaultManager();
  QBDeviceFileVaultManager(const QBDeviceFileVaultManager&) = delete;
  QBDeviceFileVaultManager& operator=(const QBDeviceFileVaultManager&) = delete;

  // Observes the notices' activations and re-arms a reminder kept from an earlier run. The
  // manager keeps what was shown and the reminder's due date in the global settings of
  // `settings`, the agent's store, which outlives its use here (until deInit); before
  // init nothing is read or kept.
  void init(Environment environment, QBSettingsManager& settings);
  // Stops observing and cancels the reminder's timer (its due date stays in the settings).
  void deInit();

  void setState(std::int64_t state) { state_ = state; }
  std::int64_t state() const { return state_; }
  std::uint64_t currentProductID() const { return currentProductID_; }
  void setCurrentProductID(std::uint64_t pid) { currentProductID_ = pid; }
  std::uint64_t currentUnitID() const { return currentUnitID_; }
  void setCurrentUnitID(std::uint64_t unitId) { currentUnitID_ = unitId; }
  const std::optional<desktop::UserNotice>& notification() const { return notification_; }
  void setNotification(std::optional<desktop::UserNotice> notice) { notification_ = std::move(notice); }

  void showUserNotificationForDevice(QBDravikDevice& device);
  void showUserNotificationForDevice(const NoticeDevice& device);

  bool isNotificationShown() const;
  // Always marks the notice shown, whatever `shown` says.
  void setNotificationShown(bool shown);
  void setNotificationShownForKey(bool shown, const std::string& key);

  bool isFileVault() const;
  static bool isDeviceBLE(QBDravikDevice& device);

  double timeIntervalForNotificationWithDefault(double defaultInterval) const;
  desktop::UserNotice createNotification() const;
  std::string supportArticleURL() const;

  void userNotificationHandler(const desktop::UserNotice& notice, int activationType,
                               const std::string& actionIdentifier);

 private:
  plist::Dictionary globalSettings() const;
  void updateGlobalSettings(const plist::Dictionary& settings) const;
  void removeGlobalSetting(const std::string& key) const;
  void deliver();
  void scheduleReminderAt(double dueDate);
  void armReminder(double dueDate);
  void sendAnalytics(const std::string& action, const std::string& url) const;

  const device_strings::Lookup texts_;
  Environment environment_;
  QBSettingsManager* settings_ = nullptr;  // from init to deInit
  std::int64_t state_ = kStateNone;
  std::optional<desktop::UserNotice> notification_;
  std::uint64_t currentProductID_ = 0;
  std::uint64_t currentUnitID_ = 0;
  std::uint32_t deliveredId_ = 0;
  desktop::UserNotifications::HandlerId handlerId_ = 0;
  runloop::SourceRef reminder_;
};
