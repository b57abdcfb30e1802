#include "Mac/PreferencePane/Account/QBSSOSheetWrapper.h"

namespace prefpane {

void QBSSOSheetWrapper::closeWhenShownOrDue() {
  if (isSheetBegun()) closeSheet();
  else closed_ = true;
}

void QBSSOSheetWrapper::activateSheetWithCompletionBlockWithParentWindow(CompletionBlock completion,
                                                                         QWidget* parent) {
  if (!closed_) {
    ModalSheetViewControllerWrapper::activateSheetWithCompletionBlockWithParentWindow(std::move(completion), parent);
    return;
  }
  keepCompletion(std::move(completion));
  runCompletion(nullptr, kReturnClosed, std::nullopt);
}

}  // namespace prefpane
