#pragma once
// The button of an emoji tile: the delayed tool tip's button that also keeps the click
// count of its last press (2 for the second press of a double click).

#include "Mac/PreferencePane/CorvaneToolTipButton/CorvaneToolTipButton.h"

namespace prefpane {

class EmojiTileButton : public CorvaneToolTipButton {
 public:
  using CorvaneToolTipButton::CorvaneToolTipButton;
  int clickCount() const { return clickCount_; }
  void setClickCount(int count) { clickCount_ = count; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  int clickCount_ = 1;
};

}  // namespace prefpane
