#include "Mac/PreferencePane/Pages/Travex/PHighlightingOverlayWindowController.h"

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "PHighlightingOverlayWindowController";

RMSkinnedView* bar(QWidget* window, const char* name) {
  auto* view = new RMSkinnedView(window);
  view->setObjectName(name);
  view->setColor(CorvaneAdditions::ostrelCiano());
  view->hide();
  return view;
}

}  // namespace

PHighlightingOverlayWindowController::PHighlightingOverlayWindowController()
    : window_(std::make_unique<PHighlightingOverlayWindow>()) {
  paneLog(kTag, 3, "[PHighlightingOverlayWindowController init]");
  leftBridge = bar(window_.get(), "leftBridge");
  rightBridge = bar(window_.get(), "rightBridge");
  topBridge = bar(window_.get(), "topBridge");
  bottomBridge = bar(window_.get(), "bottomBridge");
  layoutBars();
  window_->show();
}

PHighlightingOverlayWindowController::~PHighlightingOverlayWindowController() {
  paneLog(kTag, 3, "[PHighlightingOverlayWindowController dealloc]");
}

void PHighlightingOverlayWindowController::showBridgeForEdge(const std::string& edge, bool show) {
  RMSkinnedView* target = edge == "left"    ? leftBridge.data()
                          : edge == "right" ? rightBridge.data()
                          : edge == "top"   ? topBridge.data()
                          : edge == "bottom" ? bottomBridge.data()
                                             : nullptr;
  if (target) target->setVisible(show);
  const bool left = !leftBridge->isHidden(), right = !rightBridge->isHidden();
  const bool top = !topBridge->isHidden(), bottom = !bottomBridge->isHidden();
  leftBridgeTopContraint = left && top ? topBridge->height() : 0;
  rightBridgeTopContraint = right && top ? topBridge->height() : 0;
  leftBridgeBottomContraint = left && bottom ? bottomBridge->height() : 0;
  rightBridgeBottomContraint = right && bottom ? bottomBridge->height() : 0;
  layoutBars();
}

void PHighlightingOverlayWindowController::layoutBars() {
  const int w = window_->width(), h = window_->height(), t = kBarThickness;
  topBridge->setGeometry(0, 0, w, t);
  bottomBridge->setGeometry(0, h - t, w, t);
  leftBridge->setGeometry(0, leftBridgeTopContraint, t, std::max(0, h - leftBridgeTopContraint - leftBridgeBottomContraint));
  rightBridge->setGeometry(w - t, rightBridgeTopContraint, t,
                           std::max(0, h - rightBridgeTopContraint - rightBridgeBottomContraint));
}

}  // namespace prefpane
