#pragma once
// The backups page while the account's e-mail address is not verified: the user's name
// and address, an instruction, the button that sends the verification e-mail again and
// the checkbox for the maker's e-mail news (its last known state per address in the
// agent's "sso.subscription.cache"). The resend lays the window's shade over the page until
// its reply; the checkbox is disabled until its own. A reply that never comes ends at the
// window's account time-out: the resend as a failure, the checkbox enabled again with
// nothing stored.
//
// Main thread.

#include <QLabel>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Backup/BackupChildPage.h"
#include "Mac/PreferencePane/Backup/BackupReplyDeadline.h"

namespace prefpane {

class MoreSettingsBackupsUnverified final : public BackupChildPage {
 public:
  // The account cache dictionary ("userinfo" with "firstname", "lastname", "email").
  MoreSettingsBackupsUnverified(plist::Dictionary info, BackupPages pages);  // initWithInfo
  ~MoreSettingsBackupsUnverified() override;

  // The checkbox's action.
  void subscribe();
  void subscribeOrOptOut(bool subscribe);
  // The resend button's action.
  void resend();

  const plist::Dictionary& viewModelInfo() const { return viewModelInfo_; }
  CorvaneTextFieldView* userNameOutlet() { return view(), userNameOutlet_; }
  CorvaneTextFieldView* userEmailOutlet() { return view(), userEmailOutlet_; }
  CorvaneRoundedButtonView* resendOutlet() { return view(), resendOutlet_; }
  CorvaneCheckboxView* subscriptionOutlet() { return view(), subscriptionOutlet_; }
  CorvaneTextFieldView* resendErrMsgTxt() { return view(), resendErrMsgTxt_; }

 protected:
  void loadView(QWidget* view, QVBoxLayout* layout) override;
  const char* nibName() const override { return "MoreSettingsBackupsUnverified"; }
  void viewWillAppear() override;

 private:
  std::string email() const;
  void subscriptionReplied(bool success, bool subscribed);
  void resendReplied(bool success);

  plist::Dictionary viewModelInfo_;
  QPointer<QLabel> avatarOutlet_;
  QPointer<CorvaneTextFieldView> userNameOutlet_;
  QPointer<CorvaneTextFieldView> userEmailOutlet_;
  QPointer<CorvaneTextFieldView> textualInstructionOutlet_;
  QPointer<CorvaneRoundedButtonView> resendOutlet_;
  QPointer<CorvaneCheckboxView> subscriptionOutlet_;
  QPointer<CorvaneTextFieldView> resendErrMsgTxt_;
  BackupReplyDeadline subscriptionDeadline_;
  BackupReplyDeadline resendDeadline_;
};

}  // namespace prefpane
