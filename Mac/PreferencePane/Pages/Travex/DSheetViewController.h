#pragma once
// The discovery sheet of the cross-computer tab: it shows the search for other computers
// and tells its delegate what the user asks for. States: 0 searching, 1 a computer found,
// 2 more found, 3 done (success page), 4 timed out (failure page). Cancel aborts the
// search while nothing was found, ends it now once something was, and closes the sheet
// (return code 0) after a time-out; retry and help go to the delegate.

#include <QLabel>
#include <QPointer>

#include <cstdint>

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"

namespace prefpane {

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
  enum State : std::int32_t { kSearching = 0, kFound = 1, kFoundMore = 2, kDone = 3, kTimedOut = 4 };

  const char* className() const override { return "DSheetViewController"; }

  void setSheetDelegate(DiscoverySheetDelegate* delegate) { delegate_ = delegate; }
  State state() const { return state_; }
  std::int64_t hostsFound() const { return hostsFound_; }
  bool askedIsTrackball() const { return askedIsTrackball_; }

  void discoveryUpdate(std::int64_t hostsFound);
  void discoveryCompleted();
  void discoveryTimedOut();

  // The sheet's buttons.
  void cancelClicked();
  void retryClicked();
  void helpClicked();

  CorvaneRoundedButtonView* cancelButton() const { return cancelButton_; }
  CorvaneRoundedButtonView* retryButton() const { return retryButton_; }

 protected:
  QWidget* loadSheet() override;

 private:
  void showState();

  DiscoverySheetDelegate* delegate_ = nullptr;
  State state_ = kSearching;
  std::int64_t hostsFound_ = 0;
  bool askedIsTrackball_ = false;
  bool trackball_ = false;
  QPointer<QLabel> text_;
  QPointer<CorvaneRoundedButtonView> cancelButton_;
  QPointer<CorvaneRoundedButtonView> retryButton_;
  QPointer<CorvaneRoundedButtonView> helpButton_;
};

}  // namespace prefpane
