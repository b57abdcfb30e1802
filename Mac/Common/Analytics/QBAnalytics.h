#pragma once
// The analytics object of the agent and of the settings window: one method per usage
// event, each turning its arguments into one event dictionary that goes to the framework,
// which drops it unless the user opted in. It keeps no events of its own; its state is the
// application-profile delegate and, in the agent, the open dial sessions.
//
// The settings window's build leaves out the dial-session methods: they exist where
// CORV_QBANALYTICS_DIAL_SESSIONS is 1 (the agent's library).
//
// Everything runs on the main loop's thread; the two posting helpers may be called from
// any thread and wait until the main loop has posted.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CORVAnalytics/CORVAnalytics.h"
#include "Mac/Common/Analytics/CORVAnalyticsApplicationProfileDelegate.h"
#include "Mac/Common/Analytics/QBAnalyticsEvent.h"
#include "Platform/plist/Value.h"

namespace defaults {
class UserDefaults;
}

namespace corv {

class QBAnalyticsVantorSessions;

// The notifications of this class, each holding its own name.
inline constexpr const char* QBAnalyticsUninstallStarted = "QBAnalyticsUninstallStarted";
inline constexpr const char* QBAnalyticsUpgradeStarted = "QBAnalyticsUpgradeStarted";
inline constexpr const char* QBAnalyticsEnabledSettingWillChange = "QBAnalyticsEnabledSettingWillChange";
inline constexpr const char* QBAnalyticsEnabledSettingDidChange = "QBAnalyticsEnabledSettingDidChange";
inline constexpr const char* QBAnalyticsTavrinAppOpened = "QBAnalyticsTavrinAppOpened";
inline constexpr const char* QBAnalyticsTavrinAppClosed = "QBAnalyticsTavrinAppClosed";
inline constexpr const char* QBAnalyticsTavrinAppButtonClickedLearnMore = "QBAnalyticsTavrinAppButtonClickedLearnMore";
inline constexpr const char* QBAnalyticsTavrinAppButtonClickedAdvanced = "QBAnalyticsTavrinAppButtonClickedAdvanced";
inline constexpr const char* QBAnalyticsTavrinAppButtonClickedUnpairDevice =
    "QBAnalyticsTavrinAppButtonClickedUnpairDevice";
inline constexpr const char* QBAnalyticsTavrinAppButtonClickedNext = "QBAnalyticsTavrinAppButtonClickedNext";
inline constexpr const char* QBAnalyticsTavrinAppDevicePairingSucceeded = "QBAnalyticsTavrinAppDevicePairingSucceeded";
inline constexpr const char* QBAnalyticsTavrinAppDevicePairingFailed = "QBAnalyticsTavrinAppDevicePairingFailed";
inline constexpr const char* QBAnalyticsTavrinNumberOfListedDevices = "QBAnalyticsTavrinNumberOfListedDevices";
inline constexpr const char* QBAnalyticsTavrinAppAdvancedWindowOpened = "QBAnalyticsTavrinAppAdvancedWindowOpened";
inline constexpr const char* QBAnalyticsTavrinAppAdvancedWindowClosed = "QBAnalyticsTavrinAppAdvancedWindowClosed";

// One dial report as analytics sees it.
struct QBAnalyticsVantorEvent {
  std::int32_t touchState = 0;   // 0 no change, 1 start, 3 stop, else continues
  std::int32_t rotateState = 0;  // 0 none, 1 start, 2 in progress, 3 stop
  bool ratchetMode = false;
  std::int32_t rotationAmount = 0;  // only its magnitude counts
  std::int32_t tapState = 0;        // 1: a tap
  std::int32_t pressState = 0;      // 1 start, 3 or 4 long press, 5 stop
};

class QBAnalytics : public CORVAnalytics {
 public:
  ~QBAnalytics() override;

  // The process's one instance, made by the framework; none while the framework has no
  // environment (the next call tries again).
  static QBAnalytics* sharedAnalytics();

  // ---- the profile context and the process's services ----
  void setApplicationProfileDelegate(std::shared_ptr<CORVAnalyticsApplicationProfileDelegate> delegate);
  const std::shared_ptr<CORVAnalyticsApplicationProfileDelegate>& delegate() const { return delegate_; }
  // The name of the application in front, read at each event that names it; empty when
  // none is known.
  void setForegroundApplicationName(std::function<std::string()> source);
  // The user defaults holding the departure exclusion flags (the standard ones unless set).
  void setUserDefaults(defaults::UserDefaults* userDefaults);

  // ---- helpers ----
  static std::string udidWithProductIdUnitId(std::uint64_t productId, std::uint64_t unitId);
  // Posts on the process's own notification centre (the poster set below); from another
  // thread the main loop posts while the caller waits. Nothing for an empty name.
  using LocalNotificationPoster = std::function<void(const std::string& name, const plist::Dictionary& userInfo)>;
  static void setLocalNotificationPoster(LocalNotificationPoster poster);
  void postNotificationOnMainThread(const std::string& name, const plist::Dictionary& userInfo);
  // Posts to every process of the user with the application id as object.
  void postDistributedNotificationOnMainThread(const std::string& name, const plist::Dictionary& userInfo);

  void analyticsEnabledSettingWillChange(bool enabled) override;
  void analyticsEnabledSettingDidChange(bool enabled) override;

  // Observes the installer's and uninstaller's notifications once, whatever the number of
  // calls.
  void startListeningForDistributedDaemonNotifications();
  virtual void uninstallStartedNotification(const ipc::Notification& notification);
  virtual void upgradeStartedNotification(const ipc::Notification& notification);

  // ---- the receiver pairing application ----
  // Its side: each posts its notification to every process of the user. The count
  // crosses as {"count": n}.
  void tavrinAppOpened();
  void tavrinAppClosed();
  void tavrinAppButtonClickedLearnMore();
  void tavrinAppButtonClickedAdvanced();
  void tavrinAppButtonClickedUnpairDevice();
  void tavrinAppButtonClickedNext();
  void tavrinAppDevicePairingFailed();
  void tavrinAppAdvancedWindowOpened();
  void tavrinAppAdvancedWindowClosed();
  void tavrinAppDevicePairingSucceededForProduct(std::uint32_t productId);
  void tavrinNumberOfListedDevices(std::uint64_t count);
  // The listening side: its eleven notifications become "tavrin_app" events; the
  // installers' notifications are observed as well, once whatever the number of calls.
  void startListeningForDistributedUINotifications();

  // ---- device arrival, departure and battery ----
  void tavrinDeviceArrivedExtendedUnit(std::uint32_t pid, std::uint32_t ext, std::uint32_t unit);
  void tavrinDeviceArrivedExtendedUnitInfo(std::uint32_t pid, std::uint32_t ext, std::uint32_t unit,
                                           const plist::Dictionary& info);
  void bluetoothDeviceArrivedExtendedUnitStatus(std::uint32_t pid, std::uint32_t ext, std::uint32_t unit,
                                                const std::string& status);
  void bluetoothDeviceArrivedExtendedUnitStatusInfo(std::uint32_t pid, std::uint32_t ext, std::uint32_t unit,
                                                    const std::string& status, const plist::Dictionary& info);
  void tetheredDeviceArrivedExtendedUnit(std::uint32_t pid, std::uint32_t ext, std::uint32_t unit);
  void tavrinDeviceDepartedExtended(std::uint32_t pid, std::uint32_t ext);
  void bluetoothDeviceDepartedExtendedStatus(std::uint32_t pid, std::uint32_t ext, const std::string& status);
  void tetheredDeviceDepartedExtended(std::uint32_t pid, std::uint32_t ext);
  void batteryChangeStatusForDeviceUnitDictionary(std::uint32_t pid, std::uint32_t unit,
                                                  const std::optional<plist::Dictionary>& dictionary);
  void batterySavingModeEnabledForProductExtendedUnit(bool enabled, std::uint32_t pid, std::uint32_t ext,
                                                      std::uint32_t unit);
  plist::Dictionary dictionaryDeviceArrivedExtendedUnitStatus(std::uint32_t pid, std::uint32_t ext, std::uint32_t unit,
                                                              const std::string& status);
  plist::Dictionary dictionaryDeviceArrivedExtendedUnitStatusInfo(std::uint32_t pid, std::uint32_t ext,
                                                                  std::uint32_t unit, const std::string& status,
                                                                  const plist::Dictionary& info);
  // Reads and clears the departure exclusion flag of the device.
  plist::Dictionary dictionaryDeviceDepartedExtendedStatus(std::uint32_t pid, std::uint32_t ext,
                                                           const std::string& status);

  // ---- the dial ----
#if CORV_QBANALYTICS_DIAL_SESSIONS
  void vantorEventTriggeredForUnit(const QBAnalyticsVantorEvent& event, std::uint32_t unit);
  void vantorTouchEventTriggeredByUnit(std::uint32_t unit);
  void vantorTapEventTriggeredByUnit(std::uint32_t unit);
  void vantorClickEventTriggeredByUnit(std::uint32_t unit);
  void vantorReleaseEventTriggeredByUnit(std::uint32_t unit);
  void vantorRotationEventTriggeredByUnitWithValueRatchet(std::uint32_t unit, std::uint64_t value,
                                                          std::int64_t ratchet);
  void vantorPressedRotationEventTriggeredByUnitWithValueRatchet(std::uint32_t unit, std::uint64_t value, bool ratchet);
#endif
  // The open dial sessions by unit id (empty in the settings window).
  const QBAnalyticsVantorSessions& vantorSessions() const { return *vantorSessions_; }
  void vantorEventRemappedToTaskForProductExtended(const std::string& action, std::uint32_t taskId, std::uint32_t pid,
                                                   std::uint32_t ext);
  void lightroomContextualSettingsChangedForTaskProductExtended(const std::optional<plist::Value>& toolSettings,
                                                                std::uint32_t taskId, std::uint32_t pid,
                                                                std::uint32_t ext);
  void ratchetModeChangedForProductExtended(bool ratchet, std::uint32_t pid, std::uint32_t ext);

  // ---- gestures, buttons and assignments ----
  // The uuid used as Group, or none when nothing was sent.
  std::optional<std::string> gesturePerformedContext(const std::string& gesture, int context);
  std::optional<std::string> gesturePerformedContextUuid(const std::string& gesture, int context,
                                                         const std::optional<std::string>& uuid);
  void tiltClickPerformedForProductExtendedDirection(std::uint32_t pid, std::uint32_t ext, int direction);
  // `button` is a number (a control id) or a text naming the control.
  void buttonRemappedToTaskForProductExtendedColvet(const std::optional<plist::Value>& button, std::uint32_t taskId,
                                                    std::uint32_t pid, std::uint32_t ext, bool colvet);
  void gestureButtonTaskForButtonRemappedToGestureForProductExtendedColvet(std::uint32_t buttonId,
                                                                           const std::string& gesture,
                                                                           std::uint32_t pid, std::uint32_t ext,
                                                                           bool colvet);
  void keystrokeAssignedForProductExtended(const std::string& keystroke, std::uint32_t pid, std::uint32_t ext);
  void unicodeEmojiAssignedForProductExtendedButtonID(const std::string& emoji, std::uint32_t pid, std::uint32_t ext,
                                                      std::int32_t buttonId);
  void wechatEmojiAssignedForProductExtendedButtonID(const std::string& emoji, std::uint32_t pid, std::uint32_t ext,
                                                     std::int32_t buttonId);
  void thumbwheelKeystrokeAssignedForUpForProductExtendedUnit(const std::string& keystroke, bool up, std::uint32_t pid,
                                                              std::uint32_t ext, std::uint32_t unit);
  void DPIModeChangedValueProductExtendedUnit(int mode, std::uint32_t value, std::uint32_t pid, std::uint32_t ext,
                                              std::uint32_t unit);
  void DPIValueChangedForModeStartEndProductExtendedUnit(int mode, std::uint32_t start, std::uint32_t end,
                                                         std::uint32_t pid, std::uint32_t ext, std::uint32_t unit);
  void mouseSensitivityValueChangedForModeValueOtherModeOtherValueProductExtendedUnit(
      int mode, std::uint32_t value, int otherMode, std::uint32_t otherValue, std::uint32_t pid, std::uint32_t ext,
      std::uint32_t unit);

  // ---- plug-ins, notices and system ----
  // `corv`: published by the suite's maker; `naked`: unsigned; `developer`: a developer's
  // signature.
  void pluginInstalledForDeviceUnitIdAppPublisherCorvNakedDeveloper(std::uint32_t pid, std::uint32_t unit,
                                                                    const std::string& app,
                                                                    const std::string& publisher, bool corv,
                                                                    bool naked, bool developer);
  void pluginInstallFailedForDeviceUnitIdAppPublisherCorvNakedDeveloper(std::uint32_t pid, std::uint32_t unit,
                                                                        const std::string& app,
                                                                        const std::string& publisher, bool corv,
                                                                        bool naked, bool developer);
  void vantorPluginAlreadyInstalledPublisher(const std::string& app, const std::string& publisher);
  void vantorApplicationFoundPublisherInit(const std::string& app, const std::string& publisher, bool init);
  void vantorApplicationNotFoundPublisherInit(const std::string& app, const std::string& publisher, bool init);
  void vantorPluginOnboardingOpened(const std::string& app);
  // Onboarding presentations: the category holds the step ("onboarding_opened", "_closed",
  // "_completed"), the name the product.
  void onboardingOpenedForProductExtended(std::uint32_t pid, std::uint32_t ext);
  void onboardingClosedForProductExtended(std::uint32_t pid, std::uint32_t ext);
  void onboardingCompletedForProductExtended(std::uint32_t pid, std::uint32_t ext);
  void onboardingOpenedForFeatureOfProductExtended(const std::string& feature, std::uint32_t pid, std::uint32_t ext);
  void onboardingClosedForFeatureOfProductExtended(const std::string& feature, std::uint32_t pid, std::uint32_t ext);
  void onboardingCompletedForFeatureOfProductExtended(const std::string& feature, std::uint32_t pid,
                                                      std::uint32_t ext);
  // Opening sends an empty feature unchanged; closing and completing need one.
  void onboardingOpenedForFeature(const std::string& feature);
  void onboardingClosedForFeature(const std::string& feature);
  void onboardingCompletedForFeature(const std::string& feature);
  // The FileVault notice: `action` "Show", "OpenUrl", ...; the link without its query.
  void fileVaultNotificationDisplayedUrlForProductUnitId(const std::string& action,
                                                         const std::optional<std::string>& url, std::uint32_t pid,
                                                         std::uint32_t unit);
  // `privileges` 1: a standard user, 2: an administrator.
  void gatherUserPrivilegesSilentInstall(int privileges, bool silentInstall);
  // The weekly Bluetooth environment report, unchanged under Extra.
  void bluetoothReport(const plist::Dictionary& report);

  // ---- usage counters ----
  // The collectors' counters go unchanged into Extra (none: no Extra).
  using Counters = std::optional<plist::Dictionary>;
  void mouseTravelFeatureForDeviceUnitDictionary(std::uint32_t pid, std::uint32_t unit, const Counters& counters);
  void mouseButtonClickCountForDeviceUnitDictionary(std::uint32_t pid, std::uint32_t unit, const Counters& counters);
  void mouseScrollWheelUsageForDeviceUnitAppNameDictionary(std::uint32_t pid, std::uint32_t unit,
                                                           const std::string& appName, const Counters& counters);
  void mouseThumbWheelUsageForDeviceUnitAppNameDictionary(std::uint32_t pid, std::uint32_t unit,
                                                          const std::string& appName, const Counters& counters);
  void mouseVirtualThumbWheelUsageForDeviceUnitDictionary(std::uint32_t pid, std::uint32_t unit,
                                                          const Counters& counters);

 protected:
  friend class CORVAnalytics;  // makes the shared instance
  explicit QBAnalytics(const Environment& environment);

  // Every event ends here: the event goes to the framework unless a guard failed.
  void record(const QBAnalyticsEvent& event);
  // The framework's door; a test's recording sink stands in here.
  virtual void deliverEvent(const plist::Dictionary& event);

 private:
  std::optional<plist::Dictionary> profileContext() const;
  // The exe group read from a copy of the context that holds "ext_id" too.
  std::string exeGroupWithExtended(std::uint32_t ext) const;
  // {"app_name": the application in front}, or none when no name is known.
  std::optional<plist::Value> foregroundExtra() const;
  plist::Dictionary arrivalDictionary(std::uint32_t pid, std::uint32_t ext, std::uint32_t unit,
                                      const std::string& status, const plist::Dictionary* info);
  void emojiAssigned(const char* name, const std::string& emoji, std::uint32_t pid, std::uint32_t ext,
                     std::int32_t buttonId);
  void vantorSessionEvent(std::uint32_t unit, const char* name, std::optional<plist::Value> data,
                          std::optional<plist::Value> status);
  void pluginInstall(const char* name, std::uint32_t pid, std::uint32_t unit, const std::string& app,
                     const std::string& publisher, bool corv, bool naked, bool developer);
  void pluginEvent(const char* name, const std::string& app, const std::string& publisher);
  void wheelUsage(const char* name, std::uint32_t pid, std::uint32_t unit, const std::string& appName,
                  const Counters& counters);
  void removeDistributedObservations();
  void observeDistributed(const char* name, std::function<void(const ipc::Notification&)> handler);
  void observeInstallers();
  void tavrinAppEvent(const char* name, std::optional<plist::Value> data, std::optional<plist::Value> extra);
  void runOnMainLoop(const std::function<void()>& block);

  static inline LocalNotificationPoster localPoster_;

  runloop::RunLoop& mainLoop_;
  ipc::NotificationCenter* distributed_;
  std::string applicationId_;
  std::shared_ptr<CORVAnalyticsApplicationProfileDelegate> delegate_;
  std::function<std::string()> foregroundApplicationName_;
  defaults::UserDefaults* userDefaults_ = nullptr;
  std::unique_ptr<QBAnalyticsVantorSessions> vantorSessions_;
  std::vector<ipc::ObserverId> observers_;  // on the distributed centre
  std::thread::id mainThread_;  // the thread of the main loop, where the instance is made
};

}  // namespace corv
