#pragma once
// The account sheet window as a queued sheet. Closed before its turn came, it ends as soon
// as the queue activates it, without showing anything, so that the queue goes on.

#include "Mac/PreferencePane/Sheets/ModalSheetViewControllerWrapper.h"

namespace prefpane {

class QBSSOSheetWrapper : public ModalSheetViewControllerWrapper {
 public:
  using ModalSheetViewControllerWrapper::ModalSheetViewControllerWrapper;
  const char* className() const override { return "QBSSOSheetWrapper"; }

  // Ends the sheet now when it is shown, else once its turn comes.
  void closeWhenShownOrDue();
  void activateSheetWithCompletionBlockWithParentWindow(CompletionBlock completion, QWidget* parent) override;

 private:
  bool closed_ = false;
};

}  // namespace prefpane
