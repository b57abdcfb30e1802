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

#include <chrono>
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
  // The analytics object of the application the environment names, which its program makes
  // and hands to what records usage.
  explicit QBAnalytics(const Environment& environment);
  ~QBAnalytics() override;

  // ---- the profile context and the process's services ----
  void setApplicationProfileDelegate(std::shared_ptr<CORVAnalyticsApplicationProfileDelegate> delegate);
  const std::shared_ptr<CORVAnalyticsApplicationProfileDelegate>& delegate() const { return delegate_; }
  // The name of the application in front, read at each event that names it; empty when
  // none is known.
  void setForegroundApplicationName(std::function<std::string()> source);
  // The user defaults holding the departure exclusion flags (the program's, which outlive
  // this object); without them no departure is excluded.
  void setUserDefaults(defaults::UserDefaults* userDefaults);

  // ---- helpers ----
  static std::string udidWithProductIdUnitId(std::uint64_t productId, std::uint64_t unitId);
  // Posts on the process's own notification centre (the poster this object is handed; none:
  // nothing is posted); from another thread the main loop posts while the caller waits.
  // Nothing for an empty name.
  using LocalNotificationPoster = std::function<void(const std::string& name, const plist::Dictionary& userInfo)>;
  void setLocalNotificationPoster(LocalNotificationPoster poster);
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
  // The installer's and uninstaller's side: each posts its notification to every process
  // of the user, then gives the observers 3.0 s to act before the caller goes on (to quit
  // or to replace files). The wait is a pause of the calling thread unless this object is
  // handed a wait of its own (the tests').
  void uninstallStarted();
  void upgradeStarted();
  using ObserverWait = std::function<void(std::chrono::milliseconds)>;
  void setObserverWait(ObserverWait wait);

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

  // ---- pointer, wheel and touchpad settings (sent by the settings window) ----
  // The feature-coded events: the feature word as Category, the pid text as Name.
  void pointerSpeedChangedForFeatureProductExtended(std::uint32_t speed, std::uint32_t featureId, std::uint32_t pid,
                                                    std::uint32_t ext);
  void scrollingSpeedChangedForProductExtended(std::uint32_t speed, std::uint32_t pid, std::uint32_t ext);
  void scrollDirectionChangedForProductExtended(bool natural, std::uint32_t pid, std::uint32_t ext);
  void smoothScrollingEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  // The force object goes unchanged into Data (none: no Data).
  void scrollForceChangedForProductExtended(const std::optional<plist::Value>& force, std::uint32_t pid,
                                            std::uint32_t ext);
  void virtualHorizontalEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void pivexEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void pivexSensitivityChangedForProductExtended(std::uint32_t value, std::uint32_t pid, std::uint32_t ext);
  void pivexWheelModeChangedIneffectuallyForProductExtended(bool mode, bool ineffectual, std::uint32_t pid,
                                                            std::uint32_t ext);
  // The settings events: "settings" as Category, the pid text as Data.
  void thumbwheelSensitivityChangedForProductExtended(std::uint32_t value, std::uint32_t pid, std::uint32_t ext);
  void thumbwheelDirectionChangedForProductExtended(bool inverted, std::uint32_t pid, std::uint32_t ext);
  void leftRightSwapEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  // The touchpad's switches send Status "true" or "false", its values the number.
  void trackpadTapToClickEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void trackpadThreeFingerDragGestureEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void trackpadScrollDirectionChangedForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void trackpadPinchToZoomGestureEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void trackpadVerticalScrollingChangedForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void trackpadHorizontalScrollingChangedForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void trackpadSmartZoomGestureEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void trackpadRotateGestureEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void trackpadLaunchpadGestureEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void trackpadShowDesktopGestureEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void trackpadShowNotificationCenterGestureEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void trackpadSecondaryClickChangedForProductExtended(std::uint32_t value, std::uint32_t pid, std::uint32_t ext);
  void trackpadLookupChangedForProductExtended(std::uint32_t value, std::uint32_t pid, std::uint32_t ext);
  void trackpadPointerSpeedChangedForProductExtended(std::uint32_t value, std::uint32_t pid, std::uint32_t ext);
  void trackpadScrollingSpeedChangedForProductExtended(std::uint32_t value, std::uint32_t pid, std::uint32_t ext);
  void trackpadSwipePagesGestureChangedForProductExtended(std::uint32_t value, std::uint32_t pid, std::uint32_t ext);
  void trackpadSwipeScreensGestureChangedForProductExtended(std::uint32_t value, std::uint32_t pid, std::uint32_t ext);
  void trackpadMissionControlGestureChangedForProductExtended(std::uint32_t value, std::uint32_t pid, std::uint32_t ext);
  void trackpadAppExposeGestureChangedForProductExtended(std::uint32_t value, std::uint32_t pid, std::uint32_t ext);
  void trackpadScrollingChangedForProductExtended(std::uint32_t value, std::uint32_t pid, std::uint32_t ext);
  void trackpadOneFingerDragChangedForProductExtended(std::uint32_t value, std::uint32_t pid, std::uint32_t ext);

  // ---- keyboard, notice and general settings (sent by the settings window) ----
  void treatFKeysAsStandardFuncKeysEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void keepInMacLayoutEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void showCapsLockStatusInMenubarForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void showCapsLockNotificationForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void showMuteMicroPhoneNotificationForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void backlightingEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void applicationSpecificSettingsEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void showBacklightingAdjustmentsEnabledForProductExtendedUnit(bool enabled, std::uint32_t pid, std::uint32_t ext,
                                                               std::uint32_t unit);
  void automaticallyCheckForUpdatesEnabled(bool enabled);
  void lockWarningEnabled(bool enabled);
  void lowBatteryWarningEnabled(bool enabled);
  void developerModeAlmostEnabled();
  void developerModeEnabled();
  void developerModeAlmostDisabled();
  void developerModeDisabled();
  // Nothing without an application or a profile; the caller's profile is not changed.
  void applicationProfileAddedWithProfileForProductExtended(const std::string& application,
                                                            const std::optional<plist::Dictionary>& profile,
                                                            std::uint32_t pid, std::uint32_t ext);
  void applicationProfileRemovedForProductExtended(const std::string& application, std::uint32_t pid,
                                                   std::uint32_t ext);
  void restoreDefaultsForProductExtended(std::uint32_t pid, std::uint32_t ext);

  // ---- cross-computer control and clipboard ----
  // travexEnabledFromStatusItem is the agent's menu-bar item; the others the window.
  void travexEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void travexEnabledFromStatusItemForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void onlyTravexIfControlButtonPressedEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void travexScreenCornersEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void travexClipboardEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void travexShowMenubarIconForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void travexHostEnabledForProductExtended(bool enabled, std::uint32_t pid, std::uint32_t ext);
  void travexKeyboardLinkedForProductExtended(std::uint32_t keyboardPid, std::uint32_t pid, std::uint32_t ext);
  void travexKeyboardUnlinkedForProductExtended(std::uint32_t pid, std::uint32_t ext);
  void travexHostRemoved();
  void travexHostRemovedForProduct(std::uint32_t pid);
  void bridgesChanged();
  void restoreTravexDefaultsForProductExtended(std::uint32_t pid, std::uint32_t ext);
  // One discovery run's events share its session text as Group; nothing without one.
  void discoveryStartedForProductSessionHosts(std::uint32_t pid, const std::string& session, std::uint64_t hosts);
  void discoveryEndedForProductSessionHosts(std::uint32_t pid, const std::string& session, std::uint64_t hosts);
  void discoveryCanceledForProductSessionHosts(std::uint32_t pid, const std::string& session, std::uint64_t hosts);
  void deviceTravexedOut(std::uint32_t unit);
  // Nothing without a data type or a transfer id.
  void pasteboardDataReceivedOfTypeSizeTransfer(const std::optional<std::string>& type, std::uint64_t size,
                                                const std::optional<plist::Value>& transfer);

  // ---- account and backup (sent by the settings window) ----
  // The indices pick a text of the lists in the implementation; one outside its list
  // leaves its entry out.
  void userAttemptedSSOSignup(int index);
  void SSOSignupResultUIError(std::uint64_t result, int uiError);
  void SSOSignupResult(std::uint64_t result);
  void SSOSignupPrerequiteFailureWithUIError(int uiError);
  void userAttemptedSSOLogin(int index);
  void SSOLoginOrigination(int index);
  void SSOLoginResultUIError(std::uint64_t result, int uiError);
  void SSOLoginResult(std::uint64_t result);
  void SSOLoginPrerequiteFailureWithUIError(int uiError);
  void SSOVerification(int index);
  void SSOBackupsOpenedForProductUnit(std::uint32_t pid, std::uint32_t unit);
  void SSOAutobackupEnabled(bool enabled);
  void SSOManualBackupForProductUnit(std::uint32_t pid, std::uint32_t unit);
  void SSOKeepSettingsForProductUnitOrigination(std::uint32_t pid, std::uint32_t unit, int index);
  void SSOSettingsRestoredForProductUnitResultStatus(std::uint32_t pid, std::uint32_t unit, std::uint64_t result,
                                                     int index);
  void SSORetryRestorationForProductUnit(std::uint32_t pid, std::uint32_t unit);
  void SSOUIDismissed(int index);
  void SSOUIDismissedForProductUnitOrigination(std::uint32_t pid, std::uint32_t unit, int index);
  void SSOOnboaringExited(int index);
  void SSOResetPasswordButtonClicked();
  void SSOLogoutButtonClicked();
  void SSOSignupLinkButtonClicked();
  void SSOProfileButtonClicked();
  void SSOLoginLearnMoreButtonClicked();
  void SSOSignUpLearnMoreButtonClicked();
  void SSOPrivacyPolicyLoginButtonClicked();
  void SSOPrivacyPolicySignupButtonClicked();

  // ---- interface and onboarding (sent by the settings window) ----
  void modalOpenedWithName(const std::string& name);
  void modalClosedWithName(const std::string& name);
  void buttonClickedWithName(const std::string& name);
  void buttonClickedWithNameProductExtended(const std::string& name, std::uint32_t pid, std::uint32_t ext);
  void buttonClickedWithNameProductUnit(const std::string& name, std::uint32_t pid, std::uint32_t unit);
  void restoreDefaultsButtonClicked();
  void restoreDefaultsContinueButtonClicked();
  void restoreDefaultsCancelButtonClicked();
  void moreButtonClicked();
  void pivexLearnMoreButtonClicked();
  void gesturesLearnMoreButtonClicked();
  void privacyPolicyLinkClicked();
  void addDevicesButtonClicked();
  void addBluetoothDeviceButtonClicked();
  void addTavrinDeviceButtonClicked();
  void addKestrinDeviceButtonClicked();
  void checkForUpdatesButtonClicked();
  void removeTravexHostButtonClicked();
  void removeTravexHostContinueButtonClicked();
  void removeTravexHostCancelButtonClicked();
  void addApplicationProfileButtonClicked();
  void addDevicesModalOpened();
  void addDevicesModalClosed();
  void removeTravexHostModalOpened();
  void removeTravexHostModalClosed();
  // The onboarding step goes into Category, the pid text into Name.
  void onboardingOpenedForProductExtended(std::uint32_t pid, std::uint32_t ext);
  void onboardingClosedForProductExtended(std::uint32_t pid, std::uint32_t ext);
  void onboardingCompletedForProductExtended(std::uint32_t pid, std::uint32_t ext);
  void onboardingOpenedForFeatureOfProductExtended(const std::string& feature, std::uint32_t pid, std::uint32_t ext);
  void onboardingClosedForFeatureOfProductExtended(const std::string& feature, std::uint32_t pid, std::uint32_t ext);
  void onboardingCompletedForFeatureOfProductExtended(const std::string& feature, std::uint32_t pid,
                                                      std::uint32_t ext);
  // The opened form sends an empty feature as it is (none: no Data).
  void onboardingOpenedForFeature(const std::optional<std::string>& feature);
  void onboardingClosedForFeature(const std::string& feature);
  void onboardingCompletedForFeature(const std::string& feature);
  // Step dictionaries: sent only while "dataKey" and "statusKey" are non-empty texts.
  void pembritOnboardingSkipAtScreenForDeviceUnitDictionary(std::uint32_t pid, std::uint32_t unit,
                                                            const plist::Dictionary& step);
  void pembritOnboardingAppReviewForDeviceUnitDictionary(std::uint32_t pid, std::uint32_t unit,
                                                         const plist::Dictionary& step);
  void onboardingDismissForDeviceUnitIdDictionary(std::uint32_t pid, std::uint32_t unit,
                                                  const plist::Dictionary& step);
  void pointAndScrollSettingsToggleForDeviceUnitIdDictionary(std::uint32_t pid, std::uint32_t unit,
                                                             const plist::Dictionary& step);
  void onboardingFeatureTourForDeviceUnitId(std::uint32_t pid, std::uint32_t unit);
  void applySettingsToAllProfilesForDeviceUnitIdStatusDictionary(std::uint32_t pid, std::uint32_t unit,
                                                                 const std::optional<plist::Value>& status,
                                                                 const std::optional<plist::Dictionary>& dictionary);
  // The link without query or parameters as Name, its fragment as Data; nothing without
  // a link.
  void externalLinkOpened(const std::optional<std::string>& url);
  void externalLinkOpenedForProductExtended(const std::optional<std::string>& url, std::uint32_t pid,
                                            std::uint32_t ext);
  void tabChangedForProductExtended(std::uint64_t tab, std::uint32_t pid, std::uint32_t ext);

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
  // "settings" events with the pid text as Data and Extra {ext_id}.
  void settingsSwitch(const char* name, std::uint32_t pid, std::uint32_t ext);
  void pointerSetting(std::optional<plist::Value> category, std::optional<plist::Value> name,
                      std::optional<plist::Value> data, std::optional<plist::Value> status, std::uint32_t ext);
  void discoveryEvent(const char* name, std::uint32_t pid, const std::string& session, std::uint64_t hosts);
  void ssoResult(const char* name, std::uint64_t result, int uiError);
  void ssoIndexed(const char* name, const std::optional<std::string>& data);
  void ssoDeviceEvent(const std::optional<std::string>& name, std::uint32_t pid, std::uint32_t unit,
                      std::optional<plist::Value> data = std::nullopt, std::optional<plist::Value> status = std::nullopt,
                      std::optional<plist::Value> extra = std::nullopt);
  void modalEvent(const std::string& name, const char* status);
  void onboardingStep(const char* step, std::uint32_t pid, std::uint32_t ext,
                      const std::optional<std::string>& feature);
  void onboardingStepDictionary(const std::optional<std::string>& name, std::uint32_t pid, std::uint32_t unit,
                                const plist::Dictionary& step, std::optional<plist::Value> extra = std::nullopt);
  void linkOpened(const std::optional<std::string>& url, std::optional<plist::Value> status,
                  std::optional<plist::Value> extra);
  void removeDistributedObservations();
  void observeDistributed(const char* name, std::function<void(const ipc::Notification&)> handler);
  void observeInstallers();
  void tavrinAppEvent(const char* name, std::optional<plist::Value> data, std::optional<plist::Value> extra);
  void runOnMainLoop(const std::function<void()>& block);

  void announceToObservers(const char* name);

  runloop::RunLoop& mainLoop_;
  ipc::NotificationCenter* distributed_;
  LocalNotificationPoster localPoster_;
  ObserverWait observerWait_;
  std::string applicationId_;
  std::shared_ptr<CORVAnalyticsApplicationProfileDelegate> delegate_;
  std::function<std::string()> foregroundApplicationName_;
  defaults::UserDefaults* userDefaults_ = nullptr;
  std::unique_ptr<QBAnalyticsVantorSessions> vantorSessions_;
  std::vector<ipc::ObserverId> observers_;  // on the distributed centre
  std::thread::id mainThread_;  // the thread of the main loop, where the instance is made
};

}  // namespace corv
