#pragma once
// The signed-in user's profile: name, e-mail, the subscription checkbox, sign-out and the
// sheet's close button. One sign-out at a time for the whole window process: pressing again
// before the agent has answered sends nothing.

#include <QLabel>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Account/QBSSOViewController.h"

namespace prefpane {

class QBSSOUserProfile : public QBSSOViewController {
 public:
  using QBSSOViewController::QBSSOViewController;

  void viewWillAppear() override;
  void viewDidAppear() override;
  void subscribe();
  void subscribeOrOptOut(bool subscribe);
  void logOut();
  void setUserName(const QString& name);
  void setUserEmail(const QString& email);
  void enableComponents();
  // Whether a sign-out sent from a profile waits for its answer.
  static bool signOutInProgress();

  CorvaneTextFieldView* userNameOutlet() { return view(), userNameOutlet_; }
  CorvaneTextFieldView* userEmailOutlet() { return view(), userEmailOutlet_; }
  CorvaneCheckboxView* subscriptionOutlet() { return view(), subscriptionOutlet_; }
  CorvaneTextFieldView* errorMessageOutlet() { return view(), errorMessageOutlet_; }
  CorvaneRoundedButtonView* logOutOutlet() { return view(), logOutOutlet_; }

 protected:
  void loadView(QWidget* view, QVBoxLayout* layout) override;
  const char* nibName() const override { return "QBSSOUserProfile"; }

 private:
  QPointer<QLabel> avatarOutlet_;
  QPointer<CorvaneTextFieldView> userNameOutlet_;
  QPointer<CorvaneTextFieldView> userEmailOutlet_;
  QPointer<CorvaneRoundedButtonView> editProfileOutlet_;
  QPointer<CorvaneRoundedButtonView> changePasswordOutlet_;
  QPointer<CorvaneCheckboxView> subscriptionOutlet_;
  QPointer<CorvaneTextFieldView> errorMessageOutlet_;
  QPointer<CorvaneRoundedButtonView> logOutOutlet_;
  QPointer<CorvaneRoundedButtonView> closeButton_;
};

}  // namespace prefpane
