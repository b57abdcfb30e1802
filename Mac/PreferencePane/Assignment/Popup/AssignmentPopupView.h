#pragma once
// The assignment popup's view: a rectangular popup that, once dismissed, also sends its
// action to its target with itself as argument.

#include <functional>

#include "Mac/CorvUIControls/CorvaneRectangularPopupView.h"

namespace prefpane::assignment {

class AssignmentPopupView : public CorvaneRectangularPopupView {
 public:
  using Action = std::function<void(AssignmentPopupView*)>;
  using CorvaneRectangularPopupView::CorvaneRectangularPopupView;

  void setAction(Action action) { action_ = std::move(action); }
  bool hasAction() const { return static_cast<bool>(action_); }
  void dismissPopupView() override {
    CorvaneRectangularPopupView::dismissPopupView();
    if (action_) action_(this);
  }

 private:
  Action action_;
};

}  // namespace prefpane::assignment
