#pragma once
// A thin scroll bar: a 4-pixel track at 20 % black and a black knob, 5.5 pixels in.

#include <QScrollBar>

class BVIScroller : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

  QRectF trackRect() const;
  QRectF knobRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
