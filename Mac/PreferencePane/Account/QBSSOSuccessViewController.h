#pragma once
// The browser sign-in succeeded: a greeting line (set by the window controller) and a
// button that closes the sheet.

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Account/QBSSOViewController.h"

namespace prefpane {

class QBSSOSuccessViewController : public QBSSOViewController {
 public:
  using QBSSOViewController::QBSSOViewController;
  CorvaneTextFieldView* fnameTxtOutlet() { return view(), fnameTxtOutlet_; }
  void setGreeting(const QString& text);
  void viewDidAppear() override;

 protected:
  void loadView(QWidget* view, QVBoxLayout* layout) override;
  const char* nibName() const override { return "QBSSOSuccessViewController"; }

 private:
  QPointer<CorvaneTextFieldView> fnameTxtOutlet_;
  QPointer<CorvaneRoundedButtonView> closeButton_;
};

}  // namespace prefpane
