#pragma once
// One queued sheet of the account window. The window is not handed over when the sheet is
// queued but asked for when its turn comes, made ready then for what this sheet shows: a
// sheet queued while an earlier one is up still finds a window at its turn, after the
// earlier sheet took its own along as it ended. Closed before its turn came, the sheet ends
// as soon as the queue activates it, without showing anything, so that the queue goes on.

#include <functional>

#include "Mac/PreferencePane/Sheets/ModalSheetViewControllerWrapper.h"

namespace prefpane {

class QBSSOSheetWrapper : public ModalSheetViewControllerWrapper {
 public:
  // Gives the window to show at the sheet's turn, its content in place (null: none left to
  // show, and the sheet ends at once).
  using WindowAtTurn = std::function<QWidget*()>;

  explicit QBSSOSheetWrapper(WindowAtTurn windowAtTurn);
  const char* className() const override { return "QBSSOSheetWrapper"; }

  // Ends the sheet now when it is shown, else once its turn comes.
  void closeWhenShownOrDue();
  // Closed before its turn: it ends at its turn without showing anything.
  bool isClosedBeforeItsTurn() const { return closed_; }
  void activateSheetWithCompletionBlockWithParentWindow(CompletionBlock completion, QWidget* parent) override;
  void preloadUI() override;

 protected:
  QWidget* loadSheet() override;

 private:
  WindowAtTurn windowAtTurn_;
  QPointer<QWidget> window_;
  bool closed_ = false;
};

}  // namespace prefpane
