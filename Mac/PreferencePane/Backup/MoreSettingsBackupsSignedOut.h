#pragma once
// The backups page of a signed-out user: a message line, the sign-in button and a text
// whose link opens account creation. Both close the More Settings sheet first and open the
// account sheet over the window of the device page shown.
//
// Main thread.

#include <QUrl>

#include <memory>

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/CorvUIControls/CorvaneWebKitTextField.h"
#include "Mac/PreferencePane/Backup/BackupChildPage.h"

namespace prefpane {

class MoreSettingsBackupsSignedOut final : public BackupChildPage {
 public:
  explicit MoreSettingsBackupsSignedOut(BackupPages pages);
  ~MoreSettingsBackupsSignedOut() override;

  // The sign-in button's action.
  void loginFromBackups();
  // The creation text's link: only a link with a fragment acts.
  void linkClicked(const QUrl& url);

  CorvaneTextFieldView* msgTextOutlet() { return view(), msgTextOutlet_; }
  CorvaneWebKitTextField* createIdLinkTxt() { return view(), createIdLinkTxt_; }
  CorvaneRoundedButtonView* loginButton() { return view(), loginButton_; }

 protected:
  void loadView(QWidget* view, QVBoxLayout* layout) override;
  const char* nibName() const override { return "MoreSettingsBackupsSignedOut"; }

 private:
  class LinkDelegate;
  QPointer<CorvaneTextFieldView> msgTextOutlet_;
  QPointer<CorvaneWebKitTextField> createIdLinkTxt_;
  QPointer<CorvaneRoundedButtonView> loginButton_;
  std::unique_ptr<LinkDelegate> linkDelegate_;
};

}  // namespace prefpane
