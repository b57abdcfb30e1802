/*
 * Decides which child page the container shows for the state of the account. viewWillAppear goes
 * straight to the signed-out page or asks the account controller to validate the session; the
 * reply leads through validationReplied, and for a refused session through signedOutReplied, to
 * one of the _show methods. Each of those sweeps the old child, builds the new one and hands it to
 * showChild, which records it in topView_ and state_. A reply may come after the page has gone, so
 * callbacks that use the page check alive first.
 */
#include "Mac/PreferencePane/Backup/MoreSettingsBackups.h"

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Backup/BackupPages.h"
#include "Mac/PreferencePane/Backup/BackupWindow.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsViewController.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "MoreSettingsBackups";

bool timedOut(const plist::Dictionary& info) { return info.getInteger("error_code") == QBSSO::kTimedOutCode; }
}  // namespace

const char* MoreSettingsBackups::stateName(State state) {
  switch (state) {
    case State::Idle: return "Idle";
    case State::Confirming: return "Confirming";
    case State::SignedOut: return "SignedOut";
    case State::Unverified: return "Unverified";
    case State::Overview: return "Overview";
  }
  return "?";
}

// Asks for fresh account information only when there is an account controller and the account is
// not verified yet. The callback only logs and captures nothing of the page, so it needs no alive
// check.
MoreSettingsBackups::MoreSettingsBackups(BackupPages pages) : BackupChildPage(pages), sso_(pages_.sso()) {
  if (!sso_ || sso_->isVerified()) return;
  sso_->getInfo([](bool success, const plist::Dictionary& info, const std::string& error) {
    if (success) paneLog(kTag, 3, "-- account information refreshed");
    else if (timedOut(info)) paneLog(kTag, 1, "-- the account information request timed out");
    else paneLog(kTag, 1, "-- the account information request failed: %s", error.c_str());
  });
}

MoreSettingsBackups::~MoreSettingsBackups() { sweep(); }

bool MoreSettingsBackups::setDelegate(MoreSettingsControllerDelegateProtocol* delegate) {
  // A delegate of another type, or null, leaves parent_ null, and grayOutOkButton then does
  // nothing.
  parent_ = dynamic_cast<MoreSettingsViewController*>(delegate);
  return false;
}

void MoreSettingsBackups::loadView(QWidget* view, QVBoxLayout* layout) {
  spinner_ = new QBSpinner(QRect(0, 0, 32, 32), 3.0, view);
  spinner_->setObjectName("spinner");
  spinner_->setFixedSize(32, 32);
  layout->addWidget(spinner_, 0, Qt::AlignHCenter);
  // Shown only while the sign-in is checked (start, stop).
  spinner_->hide();
}

void MoreSettingsBackups::grayOutOkButton(bool gray) {
  if (parent_) parent_->GrayOutOkButton(gray);
}

void MoreSettingsBackups::recordVisitInAnalytics() {
  DeviceViewController* page = pages_.currentPage();
  auto* analytics = pages_.analytics();
  if (page && analytics) analytics->SSOBackupsOpenedForProductUnit(page->modelId(), page->unitId());
}

void MoreSettingsBackups::viewWillAppear() {
  recordVisitInAnalytics();
  if (!sso_) return;
  if (sso_->isLoggedOut()) {
    _showSignedOutView();
    return;
  }
  // Confirming lasts until the validation reply has been handled; the spinner already stops when
  // the reply arrives, one loop turn earlier.
  state_ = State::Confirming;
  spinner_->start();
  sso_->validateLoggedInSession([this, alive = alive()](bool success, const plist::Dictionary& info, const std::string&) {
    if (!alive.lock()) return;
    spinner_->stop();
    // Handled on a later turn, once the reply's own call has returned.
    pages_.loop().perform([this, alive, success, info] {
      // Checked again because the page can be destroyed between the reply and this later turn.
      if (alive.lock()) validationReplied(success, info);
    });
  });
}

void MoreSettingsBackups::viewWillDisappear() {
  if (spinner_) spinner_->stop();
  // Only the view is taken out of the container; the child page object stays until the next
  // sweep(), which the next _show method runs before it builds another child.
  if (topView_) {
    topView_->hide();
    topView_->setParent(nullptr);
  }
  grayOutOkButton(false);
}

void MoreSettingsBackups::validationReplied(bool success, const plist::Dictionary& info) {
  if (!success) {
    // A time-out says nothing about whether the sign-in is valid, so the user stays signed in and
    // no child is shown. Any other failure is taken as a refused sign-in and leads to signing out.
    if (timedOut(info)) {
      paneLog(kTag, 1, "-- the sign-in check timed out");
      state_ = State::Idle;
      return;
    }
    paneLog(kTag, 1, "-- the sign-in is invalid or has expired: signing out");
    sso_->signOutManualAction(
        [this, alive = alive()](bool signedOut, const plist::Dictionary& reply, const std::string&) {
          if (!alive.lock()) return;
          pages_.loop().perform([this, alive, signedOut, reply] {
            if (alive.lock()) signedOutReplied(signedOut, reply);
          });
        },
        false);
    return;
  }
  if (sso_->isVerified()) {
    _showBackupsOverview();
    return;
  }
  // The page is shown before the badge is set; the overview clears the same badge once the account
  // is verified.
  _showUnverifiedAccountView();
  pages_.setProfileBadge(true);
}

void MoreSettingsBackups::signedOutReplied(bool success, const plist::Dictionary& info) {
  if (!success) {
    if (timedOut(info)) paneLog(kTag, 1, "-- signing out timed out");
    else paneLog(kTag, 1, "-- signing out failed");
    state_ = State::Idle;
    return;
  }
  // Must come first: it creates signedOutVC_, whose message text is replaced below to say that a
  // sign-in is needed.
  _showSignedOutView();
  if (BackupWindow* window = pages_.window()) window->updateLoggedInUI(false);
  signedOutVC_->msgTextOutlet()->setStringValue(pages_.localized("LOGIN_NEEDED_IN_BACKUPS"));
}

// Empties the container and is harmless when no child exists, so the destructor and each _show
// method call it unconditionally. Views are detached before their pages are destroyed, and
// topView_ is cleared so that it does not name a removed view.
void MoreSettingsBackups::sweep() {
  for (BackupChildPage* child : std::initializer_list<BackupChildPage*>{notVerifiedVC_.get(), signedOutVC_.get(),
                                                                        backupsOverviewVC_.get()})
    if (child) child->view()->setParent(nullptr);
  notVerifiedVC_.reset();
  signedOutVC_.reset();
  backupsOverviewVC_.reset();
  topView_ = nullptr;
}

void MoreSettingsBackups::showChild(BackupChildPage& child, State state) {
  QWidget* container = view();
  if (spinner_) spinner_->stop();
  QWidget* childView = child.view();
  childView->setParent(container);
  container->layout()->addWidget(childView);
  topView_ = childView;
  childView->show();
  state_ = state;
  paneLog(kTag, 3, "-- shown: %s", stateName(state));
  // Stays in force while the child is shown; viewWillDisappear undoes it with false.
  grayOutOkButton(true);
}

void MoreSettingsBackups::_showSignedOutView() {
  sweep();
  signedOutVC_ = std::make_unique<MoreSettingsBackupsSignedOut>(pages_);
  showChild(*signedOutVC_, State::SignedOut);
}

void MoreSettingsBackups::_showUnverifiedAccountView() {
  sweep();
  notVerifiedVC_ = std::make_unique<MoreSettingsBackupsUnverified>(
      sso_ ? sso_->cachedAccountInfo().value_or(plist::Dictionary{}) : plist::Dictionary{}, pages_);
  showChild(*notVerifiedVC_, State::Unverified);
}

void MoreSettingsBackups::_showBackupsOverview() {
  sweep();
  backupsOverviewVC_ = std::make_unique<MoreSettingsBackupsOverview>(pages_);
  showChild(*backupsOverviewVC_, State::Overview);
  pages_.setProfileBadge(false);
  if (!sso_) return;
  // The reply is ignored and the list below is requested without waiting for it, so that list need
  // not contain this backup. The overview asks for the list again when the agent reports a
  // successful backup for its model.
  sso_->storeBackUpforReason(kBackupsPageShownReason, [](bool, const plist::Dictionary&, const std::string&) {});
  sso_->listBackUps([this, alive = alive()](bool success, const plist::Dictionary& info, const std::string& error) {
    // The container can outlive the overview: a later sweep() may have dropped it before the list
    // arrives, so both are tested.
    if (!alive.lock() || !backupsOverviewVC_) return;
    if (success) backupsOverviewVC_->backupsListAvailable(info);
    else if (timedOut(info)) paneLog(kTag, 1, "-- the backup list timed out");
    else paneLog(kTag, 1, "-- the backup list failed: %s", error.c_str());
  });
}

}  // namespace prefpane
