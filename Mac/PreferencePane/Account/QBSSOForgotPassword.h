#pragma once
// The forgotten password: an e-mail field and a send button. An empty or malformed address
// is refused in a bubble at the field; a sent one disables the button under the shade until
// the reply, which leads to the confirmation on success.

#include <QLineEdit>

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/CorvUIControls/QBPopover.h"
#include "Mac/PreferencePane/Account/QBSSOViewController.h"

namespace prefpane {

class QBSSOForgotPasswordConfirm;

class QBSSOForgotPassword : public QBSSOViewController {
 public:
  using QBSSOViewController::QBSSOViewController;
  ~QBSSOForgotPassword() override;

  void viewDidAppear() override;
  void controlTextDidChange();
  void userClickResend();
  void userClickContinue() { close(); }
  void dismiss();
  void cancelOperation() override { dismiss(); }
  void enableComponents();

  const std::string& userInputEmail() const { return userInputEmail_; }
  QLineEdit* emailOutlet() { return view(), emailOutlet_; }
  CorvaneRoundedButtonView* resendButton() { return view(), resendButton_; }
  QBPopover* errorPopover() { return view(), errorPopover_; }
  // The bubble's message while it is shown, else empty.
  QString shownError() const;
  QBSSOForgotPasswordConfirm* confirmation() const { return confirm_.get(); }

 protected:
  void loadView(QWidget* view, QVBoxLayout* layout) override;
  const char* nibName() const override { return "QBSSOForgotPassword"; }

 private:
  void showError(const char* key);
  std::string userInputEmail_;
  QPointer<QLineEdit> emailOutlet_;
  QPointer<QWidget> emailOutletBackground_;
  QPointer<CorvaneRoundedButtonView> resendButton_;
  QPointer<QBPopover> errorPopover_;
  QString error_;
  std::unique_ptr<QBSSOForgotPasswordConfirm> confirm_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The line saying that an e-mail was sent if the account exists, and a continue button.
class QBSSOForgotPasswordConfirm : public QBSSOViewController {
 public:
  using QBSSOViewController::QBSSOViewController;
  void setUserInputEmail(const std::string& email) { userInputEmail_ = email; }
  void viewWillAppear() override;
  void userClickContinue() { close(); }
  void cancelOperation() override;
  CorvaneTextFieldView* confirmationField() { return view(), confirmationField_; }

 protected:
  void loadView(QWidget* view, QVBoxLayout* layout) override;
  const char* nibName() const override { return "QBSSOForgotPasswordConfirm"; }

 private:
  std::string userInputEmail_;
  QPointer<CorvaneTextFieldView> confirmationField_;
  QPointer<CorvaneRoundedButtonView> continueButton_;
};

}  // namespace prefpane
