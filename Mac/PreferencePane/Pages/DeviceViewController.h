#pragma once
// The base of every page of the window: a page serves one product id, holds its view and
// device model, reads the device's settings from the agent for the application profile
// and settings group being edited, writes every change back whole (one-way, refresh
// context 2), restores defaults, follows the agent's settings-changed notification and
// keeps its variant current. Global settings are written one key at a time: the agent
// merges them.
//
// The page is what the assignment room sees of the page shown (AssignmentPage).
//
// May call: the agent link (the window's, handed in as the page is made), the window that
// shows the page (PageShell, handed in by the window: the account controller, the window's
// notices). Main thread.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/PreferencePane/Assignment/AssignmentPage.h"
#include "Mac/PreferencePane/Assignment/EditorServices.h"
#include "Mac/PreferencePane/Pages/DeviceNewSoftwareViewControllerProtocol.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Platform/plist/Value.h"

namespace prefpane {

class ControllerClass;
class PageShell;
class QBDaemonProxy;
class QBUIDaemonInterface;

inline constexpr const char* kDaemonKeySettingsGroupDefault = "";
inline constexpr const char* kDaemonKeySettingsGroupFn = "Fn";
inline constexpr const char* kDaemonKeySettingsGroupAll = "allGroups";
inline constexpr const char* kDaemonGlobalKeyLowBatteryOsd = "lowBatteryOsd";
inline constexpr std::int32_t kDefaultRefreshContext = 2;

class DeviceViewController : public DeviceNewSoftwareViewControllerProtocol, public AssignmentPage {
 public:
  // Campaign numbers of the agent's active campaign.
  static constexpr std::int64_t kNoCampaign = 0;
  static constexpr std::int64_t kBetaCampaign = 1;
  static constexpr std::int64_t kReleaseCampaign = 2;
  static constexpr const char* kNewSoftwareInstallNotification = "com.corvane.manager.newsoftwareinstall.notification";

  // `services`: the window's agent link and what its popups' editors are made with, which
  // outlive the page.
  DeviceViewController(std::string nibName, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
                       const ControllerClass& pageClass, const EditorServices& services);
  virtual ~DeviceViewController();

  std::uint32_t modelId() const override { return modelId_; }
  std::uint32_t unitId() const { return unitId_; }
  std::uint32_t extendedModelId() const override { return extendedModelId_; }
  std::int32_t deviceType() const { return deviceType_; }
  const std::shared_ptr<PrefDeviceModel>& model() const { return model_; }
  const std::string& nibName() const { return nibName_; }
  const ControllerClass& pageClass() const { return pageClass_; }
  // The window's agent link, which the page reaches the agent through.
  QBUIDaemonInterface& agentLink() const { return services_.link; }
  // What the page's assignment popups and their editors are made with.
  const EditorServices& editorServices() const { return services_; }
  // The window's pictures and texts, from the services.
  const PaneResources& resources() const { return services_.resources; }
  QWidget* view();
  // The page's view when it has been made, else null.
  QWidget* loadedView() const { return view_; }
  // The window that shows the page, handed in by the window as it makes the page; null for a
  // page made alone. The page follows the install notification through the window it has.
  PageShell* shell() const { return shell_; }
  void setShell(PageShell* shell);

  std::string settingsGroupBeingConfigured = kDaemonKeySettingsGroupDefault;
  // The application profile being edited: empty for all applications.
  std::string currentConfiguredProfilePath;
  const std::string& configuredProfilePath() const override { return currentConfiguredProfilePath; }
  const std::string& configuredSettingsGroup() const override { return settingsGroupBeingConfigured; }
  // A page that shows no pointer speed ignores an editor's new master speed.
  void masterTrackingSpeedChangeNotification(const plist::Dictionary&) override {}
  // The page's restore-defaults and More Settings buttons, when it has them.
  QPointer<CorvaneRoundedButtonView> restoreDefaultsButtonOutlet;
  QPointer<CorvaneRoundedButtonView> moreSettingsButtonOutlet;
  // The page's low-battery checkbox, when it has one: its state.
  std::optional<bool> lowBatteryWarning;

  // Settings.
  void refreshDeviceSettings();
  void refreshDeviceSettings(const plist::Dictionary& settings);
  virtual void sendCurrentUISettingsToDaemon() { sendCurrentUISettingsToDaemonWithContext(kDefaultRefreshContext); }
  void sendCurrentUISettingsToDaemonWithContext(std::int32_t context);
  void actionValueChanged() { sendCurrentUISettingsToDaemon(); }
  virtual void restoreDefaultSettings();
  void setLowBatteryWarningState(bool on);
  bool isSupportedPlugin(const std::string& pluginGuid);
  // The receiver-software notices, each once per user: the base's refreshSettings.
  void showReceiverInstallationNotices();

  // Hooks.
  virtual std::optional<plist::Dictionary> UIProperties() const { return std::nullopt; }
  virtual void refreshSettings();
  virtual std::optional<plist::Dictionary> getCurrentUISettingsForProfilePath(const std::string&) { return std::nullopt; }
  virtual void setAllPreferencesForProfilePath(const plist::Dictionary&, const std::string&) {}
  virtual void prepareDefaultSettings(plist::Dictionary&) {}
  virtual void dataFromDaemonViaVC(const plist::Dictionary& userInfo);
  virtual void deviceAdded(const PrefDeviceModel&) {}
  virtual void deviceRemoved(const PrefDeviceModel&) {}
  virtual void deviceChanged(const PrefDeviceModel* device);
  virtual void hostWindowDidActivate() {}
  virtual void hostWindowDidDeactivate() {}
  virtual void reloadDeviceImages() {}
  virtual void updateHotspotColor() {}
  // The device's image package name ("%x_image").
  virtual std::string getImageProductName() const;
  // The updater's result notification ("message_id", "context_id", "ipc_result",
  // "product_name"): installs (1) and downloads with installation (2) reach
  // updateProgressStatus; downloads alone (0) are only logged.
  void corvaneUpdateNotification(const plist::Dictionary& userInfo);
  // The updater's report on a package: an installed image package of the page's own
  // (result 3) reloads the device's pictures.
  virtual void updateProgressStatus(const std::string& productName, std::int64_t result);
  // The application-specific settings button of the page, when it has one.
  virtual QWidget* appSpecificSettingsButton() const { return nullptr; }
  // The ready-made profiles of these plug-ins (GUID texts), chosen in the application-
  // specific settings popup: pages of models with plug-in profiles open their guided tour
  // on its application search with them preselected; others only log.
  virtual void installProfiles(const plist::Array& profiles);

  // Slide hooks, called by the window's page transitions around a page's slide on and off.
  // The base's before-slide step keeps the page's variant and the number of campaign
  // devices current.
  virtual void viewWillSlideOnScreenFromController(DeviceViewController* previous);
  virtual void viewDidSlideOnScreen() {}
  virtual void viewWillSlideOffScreen() {}
  virtual void viewDidSlideOffScreen() {}

 // New software (DeviceViewController+NewSoftware.cpp). The page's download and
  // information buttons, hidden until a campaign offers them.
  QPointer<CorvaneRoundedButtonView> downloadNewSoftwareButtonOutlet;
  QPointer<CorvaneRoundedButtonView> downloadNewSoftwareInfoButtonOutlet;
  void downloadNewSoftwareButtonAction(QWidget* sender) override;
  void downloadNewSoftwareInfoButtonAction(QWidget*) override {}
  void installNewSoftwareDaemonNotification() override;
  void removeNewSoftwareDaemonNotification() override;
  std::string newSoftwareNotificationTextForCurrentCampaign() override;
  std::string newSoftwareNotificationTitleForCurrentCampaign() override;
  std::string downloadNewSoftwareButtonTitleForCurrentCampaign() override;
  std::string newSoftwareNotificationOKButtonTitleForCurrentCampaign() override;
  std::string newSoftwareNotificationCancelButtonTitle() override;
  std::string newSoftwareNotificationIntroductionImagePath() override;
  bool newSoftwareNotificationForceShowDialogAgain() override;
  void showNewSoftwareInappNotification() override;
  void newSoftwareInstallNotification(const ipc::Notification&) override {}
  void showNewSoftwareInappNotificationWithTextTitleOkButtonTitleCancelButtonTitleIntroductionImagePath(
      const std::string& text, const std::string& title, const std::string& okButtonTitle,
      const std::string& cancelButtonTitle, const std::string& introductionImagePath);
  void showDownloadNewSoftwareLinkAndInfoButton();
  bool isDisplayNewSoftwareNotification() const override { return displayNewSoftwareNotification_; }
  bool isNewSoftwareInstalled() const override { return newSoftwareInstalled_; }
  bool isNewSoftwareUninstalled() const override { return newSoftwareUninstalled_; }
  bool isNewSoftwareCampaign() const override { return newSoftwareCampaign_; }
  bool isMoreDevices() const override { return moreDevices_; }
  // The products whose pages download the successor product.
  static bool downloadsNewSoftware(std::uint32_t pid);

 protected:
  // Makes the page's view; the base makes an empty one.
  virtual QWidget* loadView();
  std::shared_ptr<QBDaemonProxy> proxy() const;
  // Runs `work` on a later turn of the window's loop while the page lives (at once
  // without a window).
  void performOnMainQueue(std::function<void()> work);

 private:
  // The release campaign's text, the beta's localized one, else a single blank.
  std::string textForCurrentCampaign(const std::function<std::string(QBDaemonProxy&)>& release, const char* betaKey);
  void settingsChangedForAccount(bool reset);
  void takeVariantOf(const PrefDeviceModel& device);

  std::string nibName_;
  std::uint32_t modelId_;
  std::uint32_t unitId_;
  std::uint32_t extendedModelId_;
  std::int32_t deviceType_;
  std::shared_ptr<PrefDeviceModel> model_;
  const ControllerClass& pageClass_;
  const EditorServices services_;
  QPointer<QWidget> view_;
  bool displayNewSoftwareNotification_ = false;
  bool newSoftwareInstalled_ = false;
  bool newSoftwareUninstalled_ = false;
  bool newSoftwareCampaign_ = false;
  bool moreDevices_ = false;
  std::optional<ipc::ObserverId> newSoftwareInstallObserver_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  PageShell* shell_ = nullptr;
};

}  // namespace prefpane
