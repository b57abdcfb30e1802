/*
 * Asks for its window when the sheet is activated and passes it on through loadSheet. If the sheet
 * was closed earlier, or no window comes back, the completion runs at once instead.
 */
#include "Mac/PreferencePane/Account/QBSSOSheetWrapper.h"

#include <utility>

namespace prefpane {

QBSSOSheetWrapper::QBSSOSheetWrapper(WindowAtTurn windowAtTurn)
    : ModalSheetViewControllerWrapper(nullptr), windowAtTurn_(std::move(windowAtTurn)) {}

void QBSSOSheetWrapper::closeWhenShownOrDue() {
  if (isSheetBegun()) closeSheet();
  else closed_ = true;
}

void QBSSOSheetWrapper::activateSheetWithCompletionBlockWithParentWindow(CompletionBlock completion,
                                                                         QWidget* parent) {
  // A sheet closed early does not ask for a window, and one that already has its sheet does not
  // ask again.
  if (!closed_ && !sheet() && windowAtTurn_) window_ = windowAtTurn_();
  if (!closed_ && (sheet() || window_)) {
    ModalSheetViewControllerWrapper::activateSheetWithCompletionBlockWithParentWindow(std::move(completion), parent);
    return;
  }
  // The completion has to run here too, as the base activation that would take it is skipped.
  keepCompletion(std::move(completion));
  runCompletion(nullptr, kReturnClosed, std::nullopt);
}

// The window exists only from the sheet's turn on; it is handed to the sheet once.
void QBSSOSheetWrapper::preloadUI() {
  if (window_) ModalSheetViewController::preloadUI();
}

QWidget* QBSSOSheetWrapper::loadSheet() { return std::exchange(window_, nullptr); }

}  // namespace prefpane
