#pragma once
// The backups of the device whose page the window shows, for a signed-in user with a
// verified account: when the last backup was made, back up now, the restore sheet and the
// checkbox for this computer's automatic backups ("SSOAutobackups" in the agent's global
// settings, on when absent). The list comes from the agent's backup paths (BackupList.h);
// a "backup" reply of the agent for this device's model (a backup just made, for whichever
// request) reads the list again. Back up now lays the window's shade over the page until
// its reply or the window's account time-out, whichever comes first.
//
// Main thread.

#include <QPointer>

#include <memory>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/CorvUIControls/QBPopover.h"
#include "Mac/PreferencePane/Backup/BackupChildPage.h"
#include "Mac/PreferencePane/Backup/BackupReplyDeadline.h"
#include "Mac/PreferencePane/Backup/MoreSettingsRestore.h"
#include "Mac/PreferencePane/Backup/QBSimpleSheet.h"

namespace prefpane {

class QBUIDaemonInterface;
class OnboardingSheet;

class MoreSettingsBackupsOverview final : public BackupChildPage, public MoreSettingsBackupsListDelegate {
 public:
  // Reasons of the window's backup requests.
  static constexpr int kManualBackupReason = 0;
  static constexpr std::uint32_t kOnboardingModelId = 0x6B01D;
  static constexpr std::int32_t kOnboardingFeature = 2;

  explicit MoreSettingsBackupsOverview(BackupPages pages);  // initWithNibName:bundle:
  ~MoreSettingsBackupsOverview() override;

  const plist::Array& backups() const override { return backups_; }
  // A list reply's info: its "pathList".
  void backupsListAvailable(const plist::Dictionary& info);
  void updateBackupsListBasedOnRawJSONSerializedPathList(const std::string& json);

  // Actions.
  void createBackupClicked();
  void showRestoreClicked();
  void autobackupClicked();
  // The linked pair's presentation over the page's window (the cross-computer tab's opener).
  void showOnboardingClicked();
  void showRestoreSheet();
  // An account message of the agent.
  void SSODaemonResponse(const plist::Dictionary& userInfo);

  CorvaneRoundedButtonView* createBackupButton() { return view(), createBackupButton_; }
  CorvaneRoundedButtonView* restoreButton() { return view(), restoreButton_; }
  CorvaneRoundedButtonView* onboardingButton() { return view(), onboardingButton_; }
  QBPopover* errorPopover() { return view(), errorPopover_; }
  CorvaneTextFieldView* lastBackup() { return view(), lastBackup_; }
  CorvaneCheckboxView* autobackupCheckbox() { return view(), autobackupCheckbox_; }
  const std::shared_ptr<QBSimpleSheet>& restoreSheet() const { return restoreSheet_; }
  // The message the popover shows now (empty when hidden).
  QString popoverMessage() const;

 protected:
  void loadView(QWidget* view, QVBoxLayout* layout) override;
  const char* nibName() const override { return "MoreSettingsBackupsOverview"; }

 private:
  void viewDidLoad();
  void recordManualBackupInAnalytics();
  void showMessage(const QString& message);
  void backupReplied(bool success, const std::string& error);

  QPointer<CorvaneRoundedButtonView> createBackupButton_;
  QPointer<CorvaneRoundedButtonView> restoreButton_;
  QPointer<CorvaneRoundedButtonView> onboardingButton_;
  QPointer<QBPopover> errorPopover_;
  QPointer<CorvaneTextFieldView> lastBackup_;
  QPointer<CorvaneCheckboxView> autobackupCheckbox_;
  QString popoverMessage_;
  std::shared_ptr<QBSimpleSheet> restoreSheet_;
  std::shared_ptr<OnboardingSheet> onboarding_;  // the presentation opened last
  plist::Array backups_;
  BackupReplyDeadline backupDeadline_;
  QBUIDaemonInterface* link_ = nullptr;
  int accountObserver_ = 0;
};

}  // namespace prefpane
