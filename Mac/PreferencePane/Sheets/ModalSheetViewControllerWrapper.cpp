#include "Mac/PreferencePane/Sheets/ModalSheetViewControllerWrapper.h"

#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

ModalSheetViewControllerWrapper::~ModalSheetViewControllerWrapper() {
  paneLog("ModalSheetViewControllerWrapper", 3, "[ModalSheetViewControllerWrapper dealloc]");
}

// The window is the sheet: it is handed over once, on the first activation.
void ModalSheetViewControllerWrapper::preloadUI() {
  if (window_) ModalSheetViewController::preloadUI();
}

QWidget* ModalSheetViewControllerWrapper::loadSheet() {
  QWidget* window = window_;
  window_ = nullptr;
  return window;
}

}  // namespace prefpane
