#pragma once
// The offer to subscribe to the account's e-mail notifications: subscribe or opt out. Either
// answer closes the sheet once the account service has replied; dismissing the offer sends
// an opt-out and closes at once. A successful reply keeps the choice in the subscription
// cache.

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/PreferencePane/Account/QBSSOViewController.h"

namespace prefpane {

class QBSSOEmailSubscription : public QBSSOViewController {
 public:
  using QBSSOViewController::QBSSOViewController;

  void subscribe() { subscribeOrOptOut(true); }
  void optOut() { subscribeOrOptOut(false); }
  void subscribeOrOptOut(bool subscribe) { subscribeOrOptOutClose(subscribe, true); }
  void subscribeOrOptOutClose(bool subscribe, bool close);
  // The close button and the Escape key.
  void dismiss();
  void cancelOperation() override { dismiss(); }

  CorvaneRoundedButtonView* subscribeButton() { return view(), subscribeButton_; }
  CorvaneRoundedButtonView* cancelButton() { return view(), cancelButton_; }

 protected:
  void loadView(QWidget* view, QVBoxLayout* layout) override;
  const char* nibName() const override { return "QBSSOEmailSubscription"; }

 private:
  QPointer<CorvaneRoundedButtonView> subscribeButton_;
  QPointer<CorvaneRoundedButtonView> cancelButton_;
};

}  // namespace prefpane
