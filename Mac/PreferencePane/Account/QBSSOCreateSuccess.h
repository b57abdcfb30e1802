#pragma once
// The account was created: a greeting, a line saying where the confirmation e-mail went and
// a continue button. The subscription status asked for as the view appears decides what
// continue does: after a "no content" answer (error code 204) it opens the subscription
// offer, else it ends the sheet.

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Account/QBSSOViewController.h"

namespace prefpane {

class QBSSOEmailSubscription;

class QBSSOCreateSuccess : public QBSSOViewController {
 public:
  static constexpr std::int64_t kShowSubscriptionOfferCode = 204;

  using QBSSOViewController::QBSSOViewController;
  ~QBSSOCreateSuccess() override;

  void viewWillAppear() override;
  void viewDidAppear() override;
  void proceed();
  void enableComponents();
  bool showEmailRequest() const { return showEmailRequest_; }
  // The subscription offer continue opened, if any.
  QBSSOEmailSubscription* emailSubscription() const { return subscription_.get(); }

  CorvaneTextFieldView* welcomeInfo() { return view(), welcomeInfo_; }
  CorvaneTextFieldView* emailSentInfo() { return view(), emailSentInfo_; }
  CorvaneRoundedButtonView* continueButton() { return view(), continueButton_; }

 protected:
  void loadView(QWidget* view, QVBoxLayout* layout) override;
  const char* nibName() const override { return "QBSSOCreateSuccess"; }

 private:
  QPointer<CorvaneTextFieldView> welcomeInfo_;
  QPointer<CorvaneTextFieldView> emailSentInfo_;
  QPointer<CorvaneRoundedButtonView> continueButton_;
  bool showEmailRequest_ = false;
  std::unique_ptr<QBSSOEmailSubscription> subscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
