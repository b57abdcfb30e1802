#pragma once
// The "Backups" page of the More Settings sheet: a container that, each time it appears,
// shows the page the account's state asks for: the signed-out page at once when no one is
// signed in; else, after the agent confirmed the sign-in (a spinner meanwhile), the
// backups overview for a verified account or the unverified page (and the profile
// button's badge). A sign-in the agent finds invalid or expired is signed out (not by the
// user) and the signed-out page says so; a confirmation that times out leaves the page
// empty. At most one child page exists at a time.
//
// States: Confirming -> SignedOut | Unverified | Overview | Idle; SignedOut at once.
//
// Main thread.

#include <memory>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/PreferencePane/Backup/BackupChildPage.h"
#include "Mac/PreferencePane/Backup/MoreSettingsBackupsOverview.h"
#include "Mac/PreferencePane/Backup/MoreSettingsBackupsSignedOut.h"
#include "Mac/PreferencePane/Backup/MoreSettingsBackupsUnverified.h"

namespace prefpane {

class MoreSettingsViewController;
class QBSSO;

class MoreSettingsBackups final : public BackupChildPage {
 public:
  // The reason of the backup asked for when the overview is shown.
  static constexpr int kBackupsPageShownReason = 4;
  enum class State { Idle, Confirming, SignedOut, Unverified, Overview };
  static const char* stateName(State state);

  // `pages`: what the page and its children use of the window that shows them.
  explicit MoreSettingsBackups(BackupPages pages);  // init
  ~MoreSettingsBackups() override;

  // The sheet offers itself: it is the parent whose OK button a shown child restyles.
  bool setDelegate(MoreSettingsControllerDelegateProtocol* delegate) override;

  void _showSignedOutView();
  void _showUnverifiedAccountView();
  void _showBackupsOverview();
  void sweep();
  void recordVisitInAnalytics();

  State state() const { return state_; }
  MoreSettingsBackupsSignedOut* signedOutVC() const { return signedOutVC_.get(); }
  MoreSettingsBackupsUnverified* notVerifiedVC() const { return notVerifiedVC_.get(); }
  MoreSettingsBackupsOverview* backupsOverviewVC() const { return backupsOverviewVC_.get(); }
  QWidget* topView() const { return topView_; }
  QBSpinner* spinner() { return view(), spinner_; }

 protected:
  void loadView(QWidget* view, QVBoxLayout* layout) override;
  const char* nibName() const override { return "MoreSettingsBackups"; }
  void viewWillAppear() override;
  void viewWillDisappear() override;

 private:
  void validationReplied(bool success, const plist::Dictionary& info);
  void signedOutReplied(bool success, const plist::Dictionary& info);
  // Lays a new child's view into the container.
  void showChild(BackupChildPage& child, State state);
  void grayOutOkButton(bool gray);

  QBSSO* sso_ = nullptr;
  MoreSettingsViewController* parent_ = nullptr;
  std::unique_ptr<MoreSettingsBackupsUnverified> notVerifiedVC_;
  std::unique_ptr<MoreSettingsBackupsSignedOut> signedOutVC_;
  std::unique_ptr<MoreSettingsBackupsOverview> backupsOverviewVC_;
  QPointer<QWidget> topView_;
  QPointer<QBSpinner> spinner_;
  State state_ = State::Idle;
};

}  // namespace prefpane
