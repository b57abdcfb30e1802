#pragma once
// Tasks 617 and 618: zooming in or out at the pointer, one step per press and per
// auto-repeat tick while held: Control held around one notch of the wheel (up to zoom
// in), which browsers, viewers and editors take as zoom at the pointer. The release
// posts nothing.

#include <cstdint>
#include <string_view>

#include "Mac/Daemon/actions/QBActionBase.h"

class QBZoomInOutAtCursorAction : public QBPostingActionBase {
 public:
  using QBPostingActionBase::QBPostingActionBase;
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return true; }

 protected:
  void zoomKeyPress(bool pressed, std::int32_t controlId, bool zoomIn);
};

class QBZoomInAtCursorAction : public QBZoomInOutAtCursorAction {
 public:
  using QBZoomInOutAtCursorAction::QBZoomInOutAtCursorAction;
  static std::string_view className() { return "QBZoomInAtCursorAction"; }
  void executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice*, bool pressed,
                                     std::int32_t controlId) override {
    zoomKeyPress(pressed, controlId, true);
  }
};

class QBZoomOutAtCursorAction : public QBZoomInOutAtCursorAction {
 public:
  using QBZoomInOutAtCursorAction::QBZoomInOutAtCursorAction;
  static std::string_view className() { return "QBZoomOutAtCursorAction"; }
  void executeActionKeyPressWithData(const AssignmentData&, QBDravikDevice*, bool pressed,
                                     std::int32_t controlId) override {
    zoomKeyPress(pressed, controlId, false);
  }
};
