#pragma once
// The browser sign-in failed: a line saying so (or that the account accepted it but this
// computer could not keep it) and a button that starts the browser sign-in again and
// closes the sheet.

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Account/QBSSOViewController.h"

namespace prefpane {

class QBSSOFailureViewController : public QBSSOViewController {
 public:
  using QBSSOViewController::QBSSOViewController;
  CorvaneTextFieldView* fnameTxtOutlet() { return view(), fnameTxtOutlet_; }
  CorvaneRoundedButtonView* loginButton() { return view(), loginButton_; }
  void login();
  void viewDidAppear() override;
  // The line says the sign-in could not be kept on this computer, or that it failed.
  void setNotKept(bool notKept);
  bool notKept() const { return notKept_; }

 protected:
  void loadView(QWidget* view, QVBoxLayout* layout) override;
  const char* nibName() const override { return "QBSSOFailureViewController"; }

 private:
  QPointer<CorvaneTextFieldView> fnameTxtOutlet_;
  QPointer<CorvaneRoundedButtonView> loginButton_;
  bool notKept_ = false;
};

}  // namespace prefpane
