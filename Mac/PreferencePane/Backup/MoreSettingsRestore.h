#pragma once
// The restore sheet: the current device's backups (newest selected) on the "List" tab, the
// confirmation on "Primary", where the restore runs and a failure offers to try again or
// to keep the current settings, and the "Success" and "Partial" results. The restore goes
// to the agent through the account controller for the window's active device; the device
// page reloads its settings after a success. The Restoring state ends with the reply or at
// the window's account time-out (as a failure), whichever comes first, so the sheet never
// stays without a way out. Escape closes the sheet except while a restore runs.
//
// States: Choosing ("List") -> Confirming ("Primary") -> Restoring -> Failed | Restored;
// Failed -> Restoring (try again).
//
// Main thread.

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Backup/BackupReplyDeadline.h"
#include "Mac/PreferencePane/Backup/BackupView.h"
#include "Mac/PreferencePane/Backup/QBSimpleSheet.h"
#include "Platform/plist/Value.h"

namespace prefpane {

class CorvaneRadioboxView;

// Where the restore sheet takes its backups from.
class MoreSettingsBackupsListDelegate {
 public:
  virtual ~MoreSettingsBackupsListDelegate() = default;
  virtual const plist::Array& backups() const = 0;
};

class MoreSettingsRestore final : public QBSimpleSheetChild {
 public:
  static constexpr const char* kSelectedRowColor = "22:24:25";
  static constexpr const char* kRowColor = "00:00:00";
  static constexpr double kButtonShiftedConstant = 136.0;
  static constexpr double kCancelOnFailureConstant = 195.0;

  // Made from its layout; none when that fails. `pages`: what the sheet uses of the window.
  static std::shared_ptr<MoreSettingsRestore> controller(BackupPages pages);
  explicit MoreSettingsRestore(BackupPages pages);
  ~MoreSettingsRestore() override;

  QWidget* view() override;
  void viewDidLoad();

  // The list.
  int numberOfRowsInTableView() const { return static_cast<int>(data_.size()); }
  BackupView* tableViewViewForRow(int row);
  void reloadData();
  void radioButtonClicked(QAbstractButton* radio);
  void hiddenButtonClicked(QAbstractButton* button);
  void selectOneBackup(std::size_t index);

  // Actions.
  void continueClicked();
  void yesClicked();
  void keepSettingsClicked();
  void close();
  void cancelOperation();  // Escape

  void setBackupsListDelegate(MoreSettingsBackupsListDelegate* delegate) { backupsListDelegate_ = delegate; }
  MoreSettingsBackupsListDelegate* backupsListDelegate() const { return backupsListDelegate_; }
  // The sheet that shows the page (closed by its buttons).
  void setSheet(std::weak_ptr<QBSimpleSheet> sheet) { sheet_ = std::move(sheet); }

  const plist::Array& data() const { return data_; }
  // The identifier of the tab shown ("List", "Primary", "Success", "Partial").
  std::string selectedTabIdentifier() const;
  bool restoring() const { return deadline_.pending(); }
  CorvaneTextFieldView* header() const { return header_; }
  CorvaneTextFieldView* blurb() const { return blurb_; }
  CorvaneTextFieldView* name() const { return name_; }
  CorvaneTextFieldView* info() const { return info_; }
  QLabel* image() const { return image_; }
  QLabel* failure() const { return failure_; }
  QBSpinner* spinner() const { return spinner_; }
  CorvaneRoundedButtonView* ok() const { return ok_; }
  CorvaneRoundedButtonView* cancel() const { return cancel_; }
  QAbstractButton* x() const { return x_; }
  double imageConstraint() const { return imageConstraint_; }
  double okConstraint() const { return okConstraint_; }
  double cancelConstraint() const { return cancelConstraint_; }
  // The rows' views, made by reloadData.
  const std::vector<QPointer<BackupView>>& rows() const { return rows_; }

 private:
  class RestoreView;
  void loadView();
  QWidget* makeListTab();
  QWidget* makePrimaryTab();
  QWidget* makeResultTab(const char* identifier, const char* textKey);
  void showTab(const char* identifier);
  void restoreReplied(bool succeeded, const plist::Dictionary& info);
  void showFailed();
  void closeSheet();
  void recordRestoreResultInAnalyticsWithCodeStatus(std::uint64_t code, int status);
  void recordRetryInAnalytics();
  void recordKeepSettingsClicked();
  void recordUIDismissedInAnayltics();
  void setRowSelected(BackupView& row, bool selected);
  bool failureShown() const;

  plist::Array data_;
  MoreSettingsBackupsListDelegate* backupsListDelegate_ = nullptr;
  std::weak_ptr<QBSimpleSheet> sheet_;
  QPointer<QWidget> view_;
  QPointer<QStackedWidget> tabs_;
  std::vector<std::string> tabIdentifiers_;
  QPointer<QWidget> table_;
  std::vector<QPointer<BackupView>> rows_;
  QPointer<CorvaneTextFieldView> header_, blurb_, name_, info_;
  QPointer<QBSpinner> spinner_;
  QPointer<QLabel> image_, failure_;
  QPointer<CorvaneRoundedButtonView> ok_, cancel_;
  QPointer<QAbstractButton> x_;
  double imageConstraint_ = 0, okConstraint_ = 0, cancelConstraint_ = 0;
  bool loaded_ = false;
  const BackupPages pages_;
  BackupReplyDeadline deadline_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
