#pragma once
// The signed-in user whose address is not verified yet: name, e-mail, instructions, the
// resend button, the subscription checkbox and sign-out. A resend may be pressed again as
// soon as its reply has come.

#include <QLabel>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Account/QBSSOViewController.h"

namespace prefpane {

class QBSSOVerificationResend : public QBSSOViewController {
 public:
  using QBSSOViewController::QBSSOViewController;
  ~QBSSOVerificationResend() override;

  void viewWillAppear() override;
  void resend();
  void logOut();
  void enableComponents();

  CorvaneRoundedButtonView* resendOutlet() { return view(), resendOutlet_; }
  CorvaneTextFieldView* reSendErrMsgTxt() { return view(), reSendErrMsgTxt_; }
  CorvaneTextFieldView* userNameOutlet() { return view(), userNameOutlet_; }

 protected:
  void loadView(QWidget* view, QVBoxLayout* layout) override;
  const char* nibName() const override { return "QBSSOVerificationResend"; }

 private:
  QPointer<QLabel> avatarOutlet_;
  QPointer<CorvaneTextFieldView> userNameOutlet_;
  QPointer<CorvaneTextFieldView> userEmailOutlet_;
  QPointer<CorvaneTextFieldView> textualInstructionOutlet_;
  QPointer<CorvaneRoundedButtonView> resendOutlet_;
  QPointer<CorvaneCheckboxView> subscriptionOutlet_;
  QPointer<CorvaneRoundedButtonView> logOutOutlet_;
  QPointer<CorvaneTextFieldView> reSendErrMsgTxt_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
