#pragma once
// The discovery sheet of the cross-computer tab: a searching pane with a spinner whose text
// says for five seconds that a computer was found, a failure pane with retry, cancel and
// troubleshooting, and a success pane. The mouse page that runs the discovery feeds it the
// agent's reports and carries out what the sheet asks of it (its delegate).

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

#include <cstdint>
#include <memory>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneURLButtonView.h"
#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"

namespace prefpane {

class PaneResources;

class DiscoverySheetDelegate {
 public:
  virtual ~DiscoverySheetDelegate() = default;
  virtual void abortDiscovery() = 0;
  virtual void retryDiscovery() = 0;
  virtual void terminateDiscoveryNow() = 0;
  virtual void goToTroubleshootingSectionOfHelp() = 0;
  virtual bool isTrackball() = 0;
};

class DSheetViewController : public ModalSheetViewController {
 public:
  enum State : std::int32_t {
    kDiscoveryInProgress = 0,
    kAtLeastOneComputerDiscovered = 1,
    kSettingUpComputers = 2,
    kTravexSetUpReadyToUse = 3,
    kDiscoveryTimedOut = 4,
  };
  enum Pane : int { kSearchingPane = 0, kFailurePane = 1, kSuccessPane = 2 };
  static constexpr int kFoundTextMs = 5000;

  // The sheet's texts are the window's, from the resources handed in.
  explicit DSheetViewController(const PaneResources& resources) : resources_(resources) {}

  const char* className() const override { return "DSheetViewController"; }

  void setSheetDelegate(DiscoverySheetDelegate* delegate) { delegate_ = delegate; }
  State state() const { return state_; }
  int pane() const { return tabViewOutlet ? tabViewOutlet->currentIndex() : -1; }
  float originalWindowHeight() const { return originalWindowHeight_; }
  QTimer* timerGoingToSettingUpComputers() const { return timer_.get(); }

  void discoveryUpdate(std::int64_t hostsFound);
  void discoveryCompleted();
  void discoveryTimedOut();
  void timerFired();

  // The sheet's buttons: cancel (by state: abort, finish now, or close after a time-out),
  // retry and the troubleshooting help.
  void cancelClicked();
  void retryDiscoveryClicked();
  // Escape: the shown pane's cancel, or the success pane's continue.
  void escapeKeyPressed() override;
  void goToTroubleshootingSectionOfHelp();
  void expandSheetToOriginalHeight();

  QPointer<QStackedWidget> tabViewOutlet;
  QPointer<QLabel> travexDiscoveryProgressBlurb, travexDiscoveryFailurePair, travexDiscoverySuccessBlurb;
  QPointer<CorvaneProgressIndicator> travexDiscoveryProgressIndicator;
  QPointer<CorvaneRoundedButtonView> travexDiscoverySuccessContinueButton, travexDiscoveryFailureCancelButton,
      travexDiscoveryFailureRetryButton, travexDiscoverySearchingCancelButton;
  QPointer<CorvaneURLButtonView> travexDiscoveryTroubleshootingButton;

 protected:
  QWidget* loadSheet() override;

 private:
  void awakeFromNib();
  void swapText(const char* from, const char* to);

  const PaneResources& resources_;
  DiscoverySheetDelegate* delegate_ = nullptr;
  State state_ = kDiscoveryInProgress;
  float originalWindowHeight_ = 0;
  int textWidth_ = 0;  // the width the pages' texts are laid out at
  std::unique_ptr<QTimer> timer_;
  QPointer<QWidget> sheetWindow_;
};

}  // namespace prefpane
