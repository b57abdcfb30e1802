/*
 * Runs a creation block in place of showing a sheet widget. Activation keeps the completion and
 * calls the block; closing, cancelling and deactivating go straight to the end step, because the
 * base's path needs a window on which the sheet was begun, and none is set here.
 */
#include "Mac/PreferencePane/Sheets/ModalSheetViewControllerGenericWrapper.h"

#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

ModalSheetViewControllerGenericWrapper::~ModalSheetViewControllerGenericWrapper() {
  paneLog("ModalSheetViewControllerGenericWrapper", 3, "ModalSheetViewControllerGenericWrapper dealloc");
}

void ModalSheetViewControllerGenericWrapper::activateSheetWithCompletionBlockWithParentWindow(CompletionBlock completion,
                                                                                              QWidget*) {
  keepCompletion(std::move(completion));
  if (creationBlock_) creationBlock_();
}

void ModalSheetViewControllerGenericWrapper::closeSheet() {
  sheetDidEndReturnCodeContextInfo(nullptr, kReturnCancelled, std::nullopt);
}

void ModalSheetViewControllerGenericWrapper::cancelSheet() {
  sheetDidEndReturnCodeContextInfo(nullptr, kReturnClosed, std::nullopt);
}

void ModalSheetViewControllerGenericWrapper::deActivateSheetWithCompletionBlock(CompletionBlock) { cancelSheet(); }

void ModalSheetViewControllerGenericWrapper::sheetDidEndReturnCodeContextInfo(QWidget* sheet, std::int64_t returnCode,
                                                                              std::optional<bool>) {
  runCompletion(sheet, returnCode, std::nullopt);
  clearSheet();
  // Releases whatever the block captured. The wrapper serves one showing: a later activation would
  // keep its completion but build nothing.
  creationBlock_ = nullptr;
}

}  // namespace prefpane
