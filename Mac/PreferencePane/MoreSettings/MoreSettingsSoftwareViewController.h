#pragma once
// The "Software" page of the More Settings sheet: the window's version, the update controls
// (check now, install a pending update, check automatically) with the update state the
// updater's result notification drives, and the plug-in developer mode, switched after the
// user accepts an agreement notice. Developer mode never changes the analytics opt-in.
//
// Update display states (status line, button title):
//   idle " " | pending "An update is available", "Install update..." | checking
//   "Checking for update..." | downloading "Downloading update..." | up to date
//   "No update available" | offline "No Internet connection" | installed "", "Check for update".
// The button always asks the agent: with pending updates it installs them, else it checks.
//
// May call: the services. Main thread.

#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <cstdint>
#include <string>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/CorvUIControls/CorvaneURLButtonView.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsControllerProtocol.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsServices.h"

namespace prefpane {

class MoreSettingsSoftwareViewController : public QObject, public MoreSettingsControllerProtocol {
 public:
  // The updater's result codes and their names in the log.
  static const char* resultName(std::int64_t code);

  // init: reads developer mode from the agent (off without one).
  explicit MoreSettingsSoftwareViewController(MoreSettingsServices services);
  ~MoreSettingsSoftwareViewController() override;

  // MoreSettingsControllerProtocol
  std::string settingsItemName() const override;
  QWidget* view() override;
  void deInit() override;
  // The page has no use for a sibling's record.
  void setStateData(const plist::Value&) override {}
  // The developer mode for the sibling pages, through the sheet.
  void passStateDataToSiblings(const plist::Value& stateData);
  bool setDelegate(MoreSettingsControllerDelegateProtocol* delegate) override;

  // Shown: developer mode read again, the page scrolled to its top.
  void viewWillAppear();

  // Actions.
  void checkNowAction();
  void automaticCheckAction();
  void launchDevModeAgreementView();
  void supportURLClicked();
  void linkClicked(const QUrl& url);
  // The agreement's answer: 0 OK, anything else Cancel.
  void agreementAnswered(std::int64_t returnCode);

  void corvaneUpdateNotification(const plist::Dictionary& userInfo);
  void showUpdatesAvailable();
  void showCheckForUpdate();
  void loadGlobalPreferences();
  void saveGlobalPreferences();
  void enableDevMode(bool on);

  bool updatesAvailable() const { return updatesAvailable_; }
  bool devModeStatus() const { return devModeStatus_; }
  const plist::Dictionary& globalPrefs() const { return globalPrefs_; }
  CorvaneTextFieldView* versionTextFieldOutlet() const { return versionTextFieldOutlet_; }
  CorvaneTextFieldView* productNameTextFieldOutlet() const { return productNameTextFieldOutlet_; }
  CorvaneCheckboxView* automaticCheckForUpdatesOutlet() const { return automaticCheckForUpdatesOutlet_; }
  CorvaneTextFieldView* softwareUpdateStatus() const { return softwareUpdateStatus_; }
  CorvaneRoundedButtonView* softwareUpdateButtonOutlet() const { return softwareUpdateButtonOutlet_; }
  CorvaneRoundedButtonView* devModeLaunchButton() const { return devModeLaunchButton_; }
  QWidget* developerModeStak() const { return developerModeStak_; }
  CorvaneURLButtonView* corvaneSupportURLOutlet() const { return corvaneSupportURLOutlet_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadView();
  void awakeFromNib();
  void viewDidLoad();
  void setButtonTitle(CorvaneRoundedButtonView* button, const char* key);
  MoreSettingsAgentRef agent() const { return services_.agent ? services_.agent() : nullptr; }

  MoreSettingsServices services_;
  QPointer<QWidget> view_;
  QPointer<QScrollArea> scrollView_;
  QPointer<QWidget> documentView_;
  QPointer<CorvaneTextFieldView> productNameTextFieldOutlet_;
  QPointer<CorvaneTextFieldView> versionTextFieldOutlet_;
  QPointer<CorvaneCheckboxView> automaticCheckForUpdatesOutlet_;
  QPointer<CorvaneTextFieldView> softwareUpdateStatus_;
  QPointer<CorvaneRoundedButtonView> softwareUpdateButtonOutlet_;
  QPointer<CorvaneURLButtonView> corvaneSupportURLOutlet_;
  QPointer<CorvaneTextFieldView> corvaneSupportExplanationTextFieldOutlet_;
  QPointer<CorvaneTextFieldView> devModeStatusTxt_;
  QPointer<QWidget> developerModeStak_;
  QPointer<CorvaneRoundedButtonView> devModeLaunchButton_;
  plist::Dictionary globalPrefs_;
  bool updatesAvailable_ = false;
  bool devModeStatus_ = false;
  MoreSettingsControllerDelegateProtocol* delegate_ = nullptr;
  ipc::ObserverId observer_ = ipc::kNoObserver;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
