#pragma once
// A transparent window over the whole primary screen that floats above every other
// window, takes no focus and lets all clicks and pointer moves through to the windows
// below; it hides while the application is not active.

#include <QWidget>

namespace prefpane {

class PHighlightingOverlayWindow : public QWidget {
 public:
  PHighlightingOverlayWindow();
  ~PHighlightingOverlayWindow() override;
};

}  // namespace prefpane
