#pragma once
// A button whose tool tip is the suite's delayed panel rather than the system's. The button
// does not track the pointer itself: its owner calls showToolTip and clearToolTip (the emoji
// picker does so from its scroll view as the pointer moves from item to item).

#include <QPushButton>
#include <memory>
#include <optional>

#include "Mac/PreferencePane/CorvaneToolTipButton/CorvaneToolTipHandler.h"

class CorvaneToolTipButton : public QPushButton {
 public:
  // `loop` (the window's, which outlives the button) runs its tool tips' delays.
  CorvaneToolTipButton(QWidget* parent, runloop::RunLoop& loop);

  // A new handler for the text, in place of any previous one.
  void setToolTipWithText(const QString& text);
  // The handler's text; none without a handler.
  std::optional<QString> toolTip() const;
  void showToolTip();
  void clearToolTip();

  CorvaneToolTipHandler* toolTipHandler() const { return toolTipHandler_.get(); }

 private:
  std::shared_ptr<CorvaneToolTipHandler> toolTipHandler_;
  runloop::RunLoop& loop_;
};
