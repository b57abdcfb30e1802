#pragma once
// A sheet made of a window that exists already: the window is the sheet, nothing is loaded.

#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"

namespace prefpane {

class ModalSheetViewControllerWrapper : public ModalSheetViewController {
 public:
  // `window` becomes the sheet; the wrapper owns it from now on.
  explicit ModalSheetViewControllerWrapper(QWidget* window) : window_(window) {}
  ~ModalSheetViewControllerWrapper() override;
  const char* className() const override { return "ModalSheetViewControllerWrapper"; }
  void preloadUI() override;

 protected:
  QWidget* loadSheet() override;

 private:
  QPointer<QWidget> window_;
};

}  // namespace prefpane
