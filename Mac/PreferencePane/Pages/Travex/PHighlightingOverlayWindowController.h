#pragma once
// The screen-edge overlay shown while a computer is dragged in the arrangement editor: a
// bar along each edge of the primary screen that leads to another computer. Making the
// controller shows its window; the side bars end where a visible top or bottom bar
// begins, so that no two bars overlap in a corner.

#include <QPointer>

#include <memory>
#include <string>

#include "Mac/CorvUIControls/RMSkinnedView.h"
#include "Mac/PreferencePane/Pages/Travex/PHighlightingOverlayWindow.h"

namespace prefpane {

class PHighlightingOverlayWindowController {
 public:
  static constexpr int kBarThickness = 8;

  PHighlightingOverlayWindowController();
  ~PHighlightingOverlayWindowController();

  PHighlightingOverlayWindow* window() const { return window_.get(); }
  // "left", "right", "top" or "bottom", compared exactly; the bar ends are recomputed
  // whatever the text.
  void showBridgeForEdge(const std::string& edge, bool show);

  QPointer<RMSkinnedView> leftBridge, rightBridge, topBridge, bottomBridge;
  // Distances of the side bars' ends from the window's top and bottom.
  int leftBridgeTopContraint = 0, leftBridgeBottomContraint = 0;
  int rightBridgeTopContraint = 0, rightBridgeBottomContraint = 0;

 private:
  void layoutBars();

  std::unique_ptr<PHighlightingOverlayWindow> window_;
};

}  // namespace prefpane
