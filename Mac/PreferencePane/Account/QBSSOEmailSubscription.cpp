/*
 * Builds the offer with its two buttons and sends the answer through the controller. Both buttons
 * end in subscribeOrOptOutClose, whose reply closes the sheet and, on success, writes the choice
 * to the cache. Dismissing takes the same path with `close` false and closes the sheet itself.
 */
#include "Mac/PreferencePane/Account/QBSSOEmailSubscription.h"

#include <QHBoxLayout>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Account/SubscriptionCache.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {
constexpr int kSubscriptionPage = 5;
}

void QBSSOEmailSubscription::loadView(QWidget* view, QVBoxLayout* layout) {
  auto* offer = new CorvaneTextFieldView(view);
  offer->setStringValue(localized("SSO_EMAIL_SUBSCRIPTION_OFFER"));
  layout->addWidget(offer);
  auto* row = new QHBoxLayout;
  cancelButton_ = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", view);
  cancelButton_->setObjectName("cancelButton");
  cancelButton_->setTitle(localized("NO_THANKS"));
  QObject::connect(cancelButton_, &QAbstractButton::clicked, view, [this] { optOut(); });
  subscribeButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", view);
  subscribeButton_->setObjectName("subscribeButton");
  subscribeButton_->setTitle(localized("SUBSCRIBE"));
  QObject::connect(subscribeButton_, &QAbstractButton::clicked, view, [this] { subscribe(); });
  row->addStretch(1);
  row->addWidget(cancelButton_);
  row->addWidget(subscribeButton_);
  layout->addLayout(row);
}

void QBSSOEmailSubscription::subscribeOrOptOutClose(bool subscribe, bool close) {
  if (!parent_) return;
  // Both buttons go off before the request is sent, so that a second click cannot send another
  // answer while the first waits.
  subscribeButton()->setEnabled(false);
  cancelButton()->setEnabled(false);
  // The reply holds the controller itself: the view may be gone by then.
  QBSSO* controller = parent_;
  controller->subscribeToEmailNotificationsWithResponse(
      subscribe, [controller, subscribe, close](bool success, const plist::Dictionary&, const std::string&) {
        // Closing comes before the success test: a failed request closes the sheet too, and only
        // the cache write is skipped.
        if (close) controller->close();
        if (!success) return;
        const auto email = controller->email();
        if (auto agent = controller->agentProxy(); agent && email) SubscriptionCache::write(*agent, *email, subscribe);
      });
}

void QBSSOEmailSubscription::dismiss() {
  if (auto* analytics = parent_ ? parent_->analytics() : nullptr) analytics->SSOUIDismissed(kSubscriptionPage);
  // `close` is false because the sheet closes below without waiting; the reply then has only the
  // cache left to update.
  subscribeOrOptOutClose(false, false);
  if (parent_) parent_->close();
}

}  // namespace prefpane
