/*
 * Fills the account-created view and settles what its button leads to. Showing the view sets both
 * texts from the parent's cached account, then asks for the subscription status; the reply either
 * updates the subscription cache or sets a flag. That flag is read only when the button is
 * clicked, so a click before the reply ends the sheet.
 */
#include "Mac/PreferencePane/Account/QBSSOCreateSuccess.h"

#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Account/QBSSOEmailSubscription.h"
#include "Mac/PreferencePane/Account/SubscriptionCache.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "QBSSO";
}

// Defined here because the header only forward-declares QBSSOEmailSubscription, and the unique_ptr
// needs the complete type to delete it.
QBSSOCreateSuccess::~QBSSOCreateSuccess() { *alive_ = false; }

void QBSSOCreateSuccess::loadView(QWidget* view, QVBoxLayout* layout) {
  welcomeInfo_ = new CorvaneTextFieldView(view);
  welcomeInfo_->setObjectName("welcomeInfo");
  layout->addWidget(welcomeInfo_);
  emailSentInfo_ = new CorvaneTextFieldView(view);
  emailSentInfo_->setObjectName("emailSentInfo");
  layout->addWidget(emailSentInfo_);
  continueButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", view);
  continueButton_->setObjectName("continueButton");
  continueButton_->setTitle(localized("CONTINUE"));
  QObject::connect(continueButton_, &QAbstractButton::clicked, view, [this] { proceed(); });
  layout->addWidget(continueButton_, 0, Qt::AlignRight);
}

void QBSSOCreateSuccess::enableComponents() {
  // The accessor comes first because it calls view(); the braces evaluate left to right, so the
  // two raw pointers are read afterwards.
  for (QWidget* control : std::initializer_list<QWidget*>{welcomeInfo(), emailSentInfo_, continueButton_})
    if (control) control->setEnabled(true);
}

void QBSSOCreateSuccess::viewWillAppear() {
  const std::string first = parent_ ? parent_->firstName().value_or("") : std::string();
  const std::string email = parent_ ? parent_->email().value_or("") : std::string();
  welcomeInfo()->setStringValue(localized("WELCOME, %@").replace("%@", QString::fromStdString(first)));
  emailSentInfo()->setStringValue(
      localized("Your account has been created, and we have sent you a confirmation email to %@.")
          .replace("%@", QString::fromStdString(email)));
  // The texts are already set, so without a window or agent only the status request is skipped.
  if (!shell() || !parent_ || !agent()) return;
  // The weak pointer stops a late reply from touching a destroyed controller; the copied email
  // keeps the cache entry under the address shown.
  parent_->emailSubscriptionStatus([this, alive = std::weak_ptr<bool>(alive_), email](
                                       bool success, const plist::Dictionary& info, const std::string&) {
    if (!alive.lock()) return;
    if (success) {
      const plist::Value* subscribed = info.get("email_subscription");
      // Tests that a boolean is present, not that it is true: false is written too, while a
      // missing value leaves the cache alone.
      if (subscribed && subscribed->asBool())
        if (auto proxy = agent()) SubscriptionCache::write(*proxy, email, *subscribed->asBool());
      return;
    }
    const std::int64_t code = info.getInteger("error_code");
    if (code == kShowSubscriptionOfferCode) {
      showEmailRequest_ = true;
      paneLog(kTag, 3, "204 response received from server. We will show the signup request");
    } else if (code == 401) {
      paneLog(kTag, 3, "401 response: Authorization header missing or invalid");
    } else {
      paneLog(kTag, 3, "%lld response received from server. Will not show signup request.", static_cast<long long>(code));
    }
  });
}

void QBSSOCreateSuccess::viewDidAppear() {
  if (continueButton_ && continueButton_->focusPolicy() != Qt::NoFocus) continueButton_->setFocus();
}

void QBSSOCreateSuccess::proceed() {
  if (!parent_) return;
  if (!showEmailRequest_) {
    parent_->cancelOperation();
    return;
  }
  // Kept in a member so that the offer's controller outlives this call.
  subscription_ = std::make_unique<QBSSOEmailSubscription>(parent_);
  parent_->switchToViewAnimate(subscription_->view(), true);
}

}  // namespace prefpane
