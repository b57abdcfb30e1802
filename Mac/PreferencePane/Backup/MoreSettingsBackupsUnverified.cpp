/*
 * Shows the user's name and address from the account info given at construction and runs two
 * independent requests, one to send the verification e-mail again and one to switch the e-mail
 * news on or off. Each request blocks its own control, arms its own deadline and only then asks
 * QBSSO. Reply and time-out compete through that deadline: a reply counts only if settle() accepts
 * it. Replies reach the controls through the pages' loop, where the alive token is tested first.
 * Both requests share the message line resendErrMsgTxt_.
 */
#include "Mac/PreferencePane/Backup/MoreSettingsBackupsUnverified.h"

#include <QHBoxLayout>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PreferencePane/Account/AccountIdentityViews.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Account/SubscriptionCache.h"
#include "Mac/PreferencePane/Backup/BackupPages.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "MoreSettingsBackupsUnverified";
constexpr int kOriginationBackupPage = 1;

// Gives an empty text when the info has no "userinfo" dictionary, so a missing user shows as blank
// fields.
std::string userInfoText(const plist::Dictionary& info, const char* key) {
  const plist::Dictionary* user = info.getDict("userinfo");
  return user ? user->getString(key) : std::string();
}
}  // namespace

MoreSettingsBackupsUnverified::MoreSettingsBackupsUnverified(plist::Dictionary info, BackupPages pages)
    : BackupChildPage(pages), viewModelInfo_(std::move(info)), subscriptionDeadline_(pages), resendDeadline_(pages) {}

// resendReplied() normally lifts the shade, but it cannot run once the page is gone. resendOutlet_
// is null if the view was never loaded or is already deleted.
MoreSettingsBackupsUnverified::~MoreSettingsBackupsUnverified() {
  // A resend still waiting leaves no shade behind.
  if (resendDeadline_.pending() && resendOutlet_) pages_.shade(resendOutlet_, false);
}

std::string MoreSettingsBackupsUnverified::email() const { return userInfoText(viewModelInfo_, "email"); }

void MoreSettingsBackupsUnverified::loadView(QWidget* view, QVBoxLayout* layout) {
  const AccountIdentityViews identity = addAccountIdentityViews(view, layout);
  avatarOutlet_ = identity.avatar;
  userNameOutlet_ = identity.userName;
  userEmailOutlet_ = identity.userEmail;
  const VerificationViews verification = addVerificationViews(pages_.resources(), view, layout);
  textualInstructionOutlet_ = verification.instructions;
  subscriptionOutlet_ = verification.subscription;
  QObject::connect(subscriptionOutlet_, &QAbstractButton::clicked, view, [this] { subscribe(); });
  resendOutlet_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", view);
  resendOutlet_->setObjectName("resendOutlet");
  resendOutlet_->setTitle(pages_.localized("RESEND"));
  QObject::connect(resendOutlet_, &QAbstractButton::clicked, view, [this] { resend(); });
  layout->addWidget(resendOutlet_, 0, Qt::AlignLeft);
  resendErrMsgTxt_ = new CorvaneTextFieldView(view);
  resendErrMsgTxt_->setObjectName("resendErrMsgTxt");
  resendErrMsgTxt_->hide();
  layout->addWidget(resendErrMsgTxt_);
  // awakeFromNib: the user's name and address.
  userNameOutlet_->setStringValue(QString::fromStdString(userInfoText(viewModelInfo_, "firstname") + " " +
                                                         userInfoText(viewModelInfo_, "lastname")));
  userEmailOutlet_->setStringValue(QString::fromStdString(email()));
}

// Sets the checkbox from the cache, not from the last click. A change that failed was never
// written there, so it is gone at the next appearance. Without an agent the checkbox keeps its
// state.
void MoreSettingsBackupsUnverified::viewWillAppear() {
  resendErrMsgTxt_->hide();
  subscriptionOutlet_->setTitleHonoringStyleSettings(subscriptionOutlet_->attributedTitle().string());
  if (auto agent = pages_.agent())
    subscriptionOutlet_->setState(SubscriptionCache::read(*agent, email()) ? CorvaneCheckboxView::On
                                                                            : CorvaneCheckboxView::Off);
}

void MoreSettingsBackupsUnverified::subscribe() {
  subscribeOrOptOut(subscriptionOutlet()->state() == CorvaneCheckboxView::On);
}

void MoreSettingsBackupsUnverified::subscribeOrOptOut(bool subscribe) {
  view();  // the page's controls exist
  QBSSO* sso = pages_.sso();
  if (!sso) return;
  // Comes after the test for sso, so that the checkbox is not left disabled with no request to end
  // it.
  subscriptionOutlet_->setEnabled(false);
  // Armed before the request is sent, so that even an immediate reply finds a deadline to settle.
  subscriptionDeadline_.arm([this, alive = alive()] {
    if (!alive.lock()) return;
    paneLog(kTag, 1, "-- the subscription request got no answer in time");
    subscriptionOutlet_->setEnabled(true);
  });
  sso->subscribeToEmailNotificationsWithResponse(
      subscribe, [this, alive = alive(), subscribe](bool success, const plist::Dictionary&, const std::string&) {
        pages_.loop().perform([this, alive, success, subscribe] {
          // alive is tested first because settle() already uses a member of the page. A reply
          // after the time-out is dropped here and stores nothing.
          if (alive.lock() && subscriptionDeadline_.settle()) subscriptionReplied(success, subscribe);
        });
      });
}

void MoreSettingsBackupsUnverified::subscriptionReplied(bool success, bool subscribed) {
  subscriptionOutlet_->setEnabled(true);
  if (!success) {
    resendErrMsgTxt_->setStringValue(pages_.localized("SOMETHING_WENT_WRONG"));
    resendErrMsgTxt_->show();
    return;
  }
  // Also clears a text left by an earlier resend, as the line is shared.
  resendErrMsgTxt_->hide();
  const std::string address = email();
  auto agent = pages_.agent();
  // The cache is kept per address, so nothing is written without one.
  if (agent && !address.empty()) SubscriptionCache::write(*agent, address, subscribed);
}

void MoreSettingsBackupsUnverified::resend() {
  view();  // the page's controls exist
  if (auto* analytics = pages_.analytics()) analytics->SSOVerification(kOriginationBackupPage);
  resendErrMsgTxt_->hide();
  pages_.shade(resendOutlet_, true);
  resendOutlet_->setEnabled(false);
  resendOutlet_->startSpinning();
  resendDeadline_.arm([this, alive = alive()] {
    if (!alive.lock()) return;
    paneLog(kTag, 1, "-- the verification e-mail request got no answer in time");
    // The time-out takes the same path as a failed reply, which lifts the shade and frees the
    // button.
    resendReplied(false);
  });
  QBSSO* sso = pages_.sso();
  if (!sso) return;  // ends at the deadline
  sso->resend([this, alive = alive()](bool success, const plist::Dictionary&, const std::string&) {
    pages_.loop().perform([this, alive, success] {
      if (alive.lock() && resendDeadline_.settle()) resendReplied(success);
    });
  });
}

// Undoes everything resend() did to the page: spinner, disabled button and shade. The message line
// is shown for success too, with another text.
void MoreSettingsBackupsUnverified::resendReplied(bool success) {
  resendOutlet_->stopSpinning();
  resendOutlet_->setEnabled(true);
  resendErrMsgTxt_->setStringValue(pages_.localized(success ? "CONFIRMATION_EMAIL_SENT" : "SOMETHING_WENT_WRONG"));
  resendErrMsgTxt_->show();
  pages_.shade(resendOutlet_, false);
}

}  // namespace prefpane
