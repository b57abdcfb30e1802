#pragma once
// The hover outline of an emoji tile or a WeChat code: a rounded frame of 1 point in the
// picker's selection colour, half a point outside the background it outlines.

#include <QWidget>

namespace prefpane {

class EmojiItemOutline : public QWidget {
 public:
  // Drawn over the background frame given, in the parent's coordinates.
  EmojiItemOutline(QWidget* parent, const QRect& backgroundFrame);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace prefpane
