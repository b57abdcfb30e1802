/*
 * Shows the date of the last backup and starts backups, restores and the automatic backup setting.
 * Lists from the parent page, the restore button or an agent message pass through
 * backupsListAvailable into backups_, which the date label and the restore sheet depend on. A
 * manual backup shades the window and arms backupDeadline_; the reply or the expiry, whichever is
 * first, ends in backupReplied, which undoes the shade. Callbacks check alive before using the
 * page, and handlers call view() first because the controls are made only in loadView.
 */
#include "Mac/PreferencePane/Backup/MoreSettingsBackupsOverview.h"

#include <QHBoxLayout>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Common/FoundationAdditions/NSNumber+CORVAdditions.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Backup/BackupDateFormat.h"
#include "Mac/PreferencePane/Backup/BackupList.h"
#include "Mac/PreferencePane/Backup/BackupPages.h"
#include "Mac/PreferencePane/Backup/BackupWindow.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Pages/OnboardingOpener.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "MoreSettingsBackupsOverview";
constexpr std::int64_t kSucceededCode = 200;
constexpr int kRestoreSheetAnimations = 3;

bool timedOut(const plist::Dictionary& info) { return info.getInteger("error_code") == QBSSO::kTimedOutCode; }
}  // namespace

MoreSettingsBackupsOverview::MoreSettingsBackupsOverview(BackupPages pages)
    : BackupChildPage(pages), backupDeadline_(pages) {
  BackupWindow* window = pages_.window();
  link_ = window ? window->agentLink() : nullptr;  // the window's, which outlives its sheets
  // Without a window or link no observer is registered; the page still works, but does not hear of
  // backups the agent reports.
  if (link_)
    accountObserver_ = link_->addAccountObserver(
        [this, alive = alive()](const std::string& name, const plist::Dictionary& userInfo) {
          // Account messages of other names are dropped here, so SSODaemonResponse sees only the
          // messaging notification.
          if (alive.lock() && name == QBSSO::kMessagingNotification) SSODaemonResponse(userInfo);
        });
}

MoreSettingsBackupsOverview::~MoreSettingsBackupsOverview() {
  // Ends the registration made in the constructor, whose callback captures this.
  if (link_ && accountObserver_) link_->removeAccountObserver(accountObserver_);
  if (restoreSheet_)
    if (auto* restore = dynamic_cast<MoreSettingsRestore*>(restoreSheet_->child().get()))
      restore->setBackupsListDelegate(nullptr);
  // A pending deadline means a backup was started and neither reply nor expiry has been handled,
  // so the shade is still on. It has to be lifted here, because the callbacks do nothing once the
  // page is gone and the window would stay blocked.
  if (backupDeadline_.pending() && createBackupButton_) pages_.shade(createBackupButton_, false);
}

void MoreSettingsBackupsOverview::loadView(QWidget* view, QVBoxLayout* layout) {
  auto* title = new CorvaneTextFieldView(view);
  title->setStringValue(pages_.localized("BACKUPS_OVERVIEW_TEXT"));
  layout->addWidget(title);
  lastBackup_ = new CorvaneTextFieldView(view);
  lastBackup_->setObjectName("lastBackup");
  lastBackup_->setStringValue(pages_.localized("NO_BACKUP_YET"));
  layout->addWidget(lastBackup_);
  auto* buttons = new QHBoxLayout;
  createBackupButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", view);
  createBackupButton_->setObjectName("createBackupButton");
  createBackupButton_->setTitle(pages_.localized("BACK UP NOW"));
  createBackupButton_->setEnabled(false);
  QObject::connect(createBackupButton_, &QAbstractButton::clicked, view, [this] { createBackupClicked(); });
  buttons->addWidget(createBackupButton_);
  restoreButton_ = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", view);
  restoreButton_->setObjectName("restoreButton");
  restoreButton_->setTitle(pages_.localized("RESTORE"));
  // Stays disabled until a list with at least one backup arrives or a backup attempt fails.
  restoreButton_->setEnabled(false);
  QObject::connect(restoreButton_, &QAbstractButton::clicked, view, [this] { showRestoreClicked(); });
  buttons->addWidget(restoreButton_);
  buttons->addStretch(1);
  onboardingButton_ = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", view);
  onboardingButton_->setObjectName("onboardingButton");
  onboardingButton_->setTitle(pages_.localized("LEARN MORE"));
  QObject::connect(onboardingButton_, &QAbstractButton::clicked, view, [this] { showOnboardingClicked(); });
  buttons->addWidget(onboardingButton_);
  layout->addLayout(buttons);
  autobackupCheckbox_ = new CorvaneCheckboxView(view);
  autobackupCheckbox_->setObjectName("autobackupCheckbox");
  autobackupCheckbox_->setTitle(pages_.localized("AUTOMATIC_BACKUPS"));
  autobackupCheckbox_->setState(CorvaneCheckboxView::On);
  QObject::connect(autobackupCheckbox_, &QAbstractButton::clicked, view, [this] { autobackupClicked(); });
  layout->addWidget(autobackupCheckbox_);
  errorPopover_ = new QBPopover(pages_.systemLinks(), view);
  errorPopover_->setObjectName("errorPopover");
  errorPopover_->hide();
  // Called last, since it uses the backup button and the checkbox made above.
  viewDidLoad();
}

void MoreSettingsBackupsOverview::viewDidLoad() {
  createBackupButton_->setEnabled(true);
  if (auto global = pages_.globalSettings()) {
    const plist::Value* on = global->get(QBSSO::kAutobackupsKey);
    // Automatic backups count as on unless the setting is explicitly false: a missing key or a
    // value that is not a boolean gives On, true gives On, and only false gives Off. Without
    // global settings the checkbox keeps the On set in loadView.
    const bool enabled = !on || !on->asBool() || *on->asBool();
    autobackupCheckbox_->setState(enabled ? CorvaneCheckboxView::On : CorvaneCheckboxView::Off);
  }
}

QString MoreSettingsBackupsOverview::popoverMessage() const {
  // isHidden() tells whether the popover itself was hidden, so the message is still reported while
  // a parent widget is not on screen.
  return errorPopover_ && !errorPopover_->isHidden() ? popoverMessage_ : QString();
}

void MoreSettingsBackupsOverview::showMessage(const QString& message) {
  popoverMessage_ = message;
  errorPopover_->displayMessage(message, createBackupButton_);
  errorPopover_->show();
  errorPopover_->raise();
}

void MoreSettingsBackupsOverview::backupsListAvailable(const plist::Dictionary& info) {
  updateBackupsListBasedOnRawJSONSerializedPathList(info.getString("pathList"));
}

// Empty text, no device page or a list that cannot be read leaves backups_ and the controls as
// they were. A readable list replaces backups_ even when it is empty, but only one with entries
// goes on to enable restoring and update the date.
void MoreSettingsBackupsOverview::updateBackupsListBasedOnRawJSONSerializedPathList(const std::string& json) {
  if (json.empty()) return;
  DeviceViewController* page = pages_.currentPage();
  if (!page) return;
  BackupList::Names names;
  names.unknown = pages_.localized("Unknown").toStdString();
  auto entries = BackupList::entriesFromPathList(json, page->modelId(), names);
  if (!entries) return;
  for (const plist::Value& entry : *entries)
    paneLog(kTag, 3, "-- backup: %s", entry.asDict() ? entry.asDict()->getString("path").c_str() : "");
  backups_ = std::move(*entries);
  if (backups_.empty()) return;
  view();  // the page's controls exist
  restoreButton_->setEnabled(true);
  // Marks the first entry as the selected one; that same entry is used below as the newest for the
  // date label.
  BackupList::selectOnly(backups_, 0);
  // A copy, because backups_ may be replaced by another list before the queued block runs.
  const plist::Dictionary newest = *backups_.front().asDict();
  pages_.loop().perform([this, alive = alive(), newest] {
    // The block runs on a later loop turn, when the page or its label may already be gone.
    if (!alive.lock() || !lastBackup_) return;
    const QString when = BackupDateFormat::entryText(newest, pages_.localized("at"));
    lastBackup_->setStringValue(pages_.localized("Last backup on %@").replace("%@", when));
  });
}

void MoreSettingsBackupsOverview::recordManualBackupInAnalytics() {
  DeviceViewController* page = pages_.currentPage();
  auto* analytics = pages_.analytics();
  if (page && analytics) analytics->SSOManualBackupForProductUnit(page->modelId(), page->unitId());
}

void MoreSettingsBackupsOverview::createBackupClicked() {
  view();  // the page's controls exist
  if (!pages_.currentPage()) return;
  recordManualBackupInAnalytics();
  QBSSO* sso = pages_.sso();
  if (!sso) {
    paneLog(kTag, 0, "-- no account controller: no backup");
    return;
  }
  errorPopover_->hide();
  // Both buttons are disabled and the window is shaded until backupReplied, so no second backup or
  // restore can be started from here meanwhile.
  createBackupButton_->setEnabled(false);
  restoreButton_->setEnabled(false);
  pages_.shade(createBackupButton_, true);
  createBackupButton_->startSpinning();
  // Armed before the request is sent: if the reply came during the call itself, settle() would
  // otherwise find no wait, return false and the reply would be lost.
  backupDeadline_.arm([this, alive = alive()] {
    if (!alive.lock()) return;
    backupReplied(false, "the backup request got no answer in time");
  });
  sso->storeBackUpforReason(kManualBackupReason,
                            [this, alive = alive()](bool success, const plist::Dictionary&, const std::string& error) {
                              // settle() is true only while the wait is open. A reply after the
                              // time-out gets false and is dropped, so backupReplied runs once per
                              // wait and the user does not see a failure followed by a success.
                              if (alive.lock() && backupDeadline_.settle()) backupReplied(success, error);
                            });
}

// Common end of a backup, reached by the reply or by the expired deadline. A failure enables the
// restore button again at once; after a success that is left to the arrival of a list, which
// SSODaemonResponse requests when the agent reports the backup.
void MoreSettingsBackupsOverview::backupReplied(bool success, const std::string& error) {
  createBackupButton_->stopSpinning();
  pages_.shade(createBackupButton_, false);
  if (success) {
    showMessage(pages_.localized("Backup created successfully."));
  } else {
    showMessage(pages_.localized("SOMETHING_WENT_WRONG"));
    paneLog(kTag, 1, "-- the backup failed: %s", error.c_str());
    restoreButton_->setEnabled(true);
  }
  createBackupButton_->setEnabled(true);
}

void MoreSettingsBackupsOverview::showRestoreClicked() {
  view();  // the page's controls exist
  QBSSO* sso = pages_.sso();
  if (!sso) {
    paneLog(kTag, 0, "-- no account controller: no restore");
    return;
  }
  errorPopover_->hide();
  // A list already held is used without asking the agent again.
  if (!backups_.empty()) {
    showRestoreSheet();
    return;
  }
  // Disabled while the list is on its way, so a second click cannot send another request; the
  // callback enables it again on success and failure alike.
  restoreButton_->setEnabled(false);
  sso->listBackUps([this, alive = alive()](bool success, const plist::Dictionary& info, const std::string& error) {
    if (!alive.lock()) return;
    restoreButton_->setEnabled(true);
    if (success) {
      backupsListAvailable(info);
      // A successful reply can still leave backups_ empty, for instance with an empty path list,
      // so the list is tested rather than the success flag.
      if (!backups_.empty()) showRestoreSheet();
      else showMessage(pages_.localized("SOMETHING_WENT_WRONG"));
      return;
    }
    showMessage(pages_.localized("SOMETHING_WENT_WRONG"));
    if (timedOut(info)) paneLog(kTag, 1, "-- the backup list timed out");
    else paneLog(kTag, 1, "-- the backup list failed: %s", error.c_str());
  });
}

void MoreSettingsBackupsOverview::showRestoreSheet() {
  // An earlier sheet's restore page still has this page as its delegate; that tie is cut before
  // the sheet is let go and a new one made.
  if (restoreSheet_) {
    if (auto* restore = dynamic_cast<MoreSettingsRestore*>(restoreSheet_->child().get()))
      restore->setBackupsListDelegate(nullptr);
    restoreSheet_.reset();
  }
  // Each opening starts with the first entry selected, whatever was marked before.
  BackupList::selectOnly(backups_, 0);
  auto restore = MoreSettingsRestore::controller(pages_);
  if (!restore) return;
  // The delegate and the sheet are set before opening, so the restore page has both from the
  // moment it is shown.
  restore->setBackupsListDelegate(this);
  restoreSheet_ = QBSimpleSheet::simpleSheet();
  restore->setSheet(restoreSheet_);
  if (!restoreSheet_->openChildInParentWindowWithAnimations(restore, view()->window(), kRestoreSheetAnimations))
    paneLog(kTag, 0, "-- the restore sheet did not open");
}

void MoreSettingsBackupsOverview::autobackupClicked() {
  view();  // the page's controls exist
  const bool on = autobackupCheckbox_->state() == CorvaneCheckboxView::On;
  if (auto* analytics = pages_.analytics()) analytics->SSOAutobackupEnabled(on);
  // Stores the choice under the key that viewDidLoad reads, so the checkbox shows it when the page
  // is next loaded.
  if (!pages_.writeGlobalSettings(plist::Dictionary{{QBSSO::kAutobackupsKey, on}}))
    paneLog(kTag, 1, "-- no agent: automatic backups not stored");
}

void MoreSettingsBackupsOverview::showOnboardingClicked() {
  BackupWindow* window = pages_.window();
  const OnboardingOpener* open = window ? &window->featureTourOpener() : nullptr;
  // Both the pointer and the function it points to are tested: there may be no window, or a window
  // whose opener is empty. Either case, or an opener that returns no sheet, ends in the log line
  // below.
  if (open && *open)
    if (auto sheet = (*open)(kOnboardingFeature, kOnboardingModelId, 0, view()->window(), {})) {
      // Kept as a member so that the sheet is not released when this handler returns.
      onboarding_ = std::move(sheet);
      return;
    }
  paneLog(kTag, 1, "-- no presentation of feature %d for 0x%x", kOnboardingFeature, kOnboardingModelId);
}

// Asks for a new list when the agent reports a successful backup for the model on show. The
// details are read from payload, then info; a message lacking either, or describing another
// operation, is ignored.
void MoreSettingsBackupsOverview::SSODaemonResponse(const plist::Dictionary& userInfo) {
  QBSSO* sso = pages_.sso();
  DeviceViewController* page = pages_.currentPage();
  if (!sso || !page) {
    paneLog(kTag, 3, "-- an account message without account controller or device page");
    return;
  }
  const plist::Dictionary* payload = userInfo.getDict("payload");
  const plist::Dictionary* info = payload ? payload->getDict("info") : nullptr;
  if (!info) return;
  const plist::Value* operation = info->get("operation_code");
  if (!operation || !operation->asString() || *operation->asString() != "backup") return;
  // Here error_code carries success as well: 200 goes on, while any other value ends the handling
  // without a message to the user.
  if (info->getInteger("error_code") != kSucceededCode) return;
  const auto model = static_cast<std::uint32_t>(info->getInteger("model_id"));
  const auto unit = static_cast<std::uint32_t>(info->getInteger("unit_id"));
  paneLog(kTag, 3, "-- backup made for model %s, unit %s", CORVAdditions::hex32Value(model).c_str(),
          CORVAdditions::hex32Value(unit).c_str());
  // Only the model decides, the unit is just logged: with model_id 16 and a page for model 32
  // nothing is requested, while 32 leads to a new list.
  if (model != page->modelId()) {
    paneLog(kTag, 3, "-- the backup concerns another device");
    return;
  }
  // Inside the callback, info is the reply's own dictionary and hides the pointer of the same
  // name, which belongs to the message handled above.
  sso->listBackUps([this, alive = alive()](bool success, const plist::Dictionary& info, const std::string& error) {
    if (!alive.lock()) return;
    if (success) backupsListAvailable(info);
    else paneLog(kTag, 1, "-- the backup list failed: %s", error.c_str());
  });
}

}  // namespace prefpane
