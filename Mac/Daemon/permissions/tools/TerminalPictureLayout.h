#pragma once
// Where a terminal picture of the permissions window draws the command typed into it: the
// prompt sign, the command's lines and the cursor after the last. Each command of a chain
// goes on a line of its own (the "&&" ending the line before it); a line wider than the
// picture is wrapped at a space, never inside a word. The type is the largest from 12 pt
// down, in half points, at which every line and the cursor lie inside the picture, clear of
// its rounded corners and above its bottom margin.

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace agent {

struct TerminalPictureLayout {
  struct Line {
    QString text;
    QPointF baseline;  // where its text is drawn
    QRectF box;        // what its glyphs cover
  };

  // The size of the permissions window's pictures.
  static constexpr int kPictureWidth = 480;
  static constexpr int kPictureHeight = 232;
  static constexpr qreal kLargestPointSize = 12;
  static constexpr qreal kSmallestPointSize = 6;
  static constexpr qreal kMargin = 20;   // left and right of the text
  static constexpr qreal kTextTop = 60;  // below the title bar
  static constexpr qreal kInset = 10;    // what the drawing keeps clear of the edges
  static constexpr qreal kBottomMargin = 16;

  // The layout of `command` in a picture of `size`. When not even the smallest type fits,
  // the smallest type's layout, and fits() is false.
  static TerminalPictureLayout of(const QString& command, QSizeF size);
  // The lines of a command chain as typed, before any wrapping.
  static QStringList typedLines(const QString& command);

  // The prompt sign, every line and the cursor inside the picture, kInset clear of its
  // edges and kBottomMargin of its bottom.
  bool fits() const;

  QSizeF size;
  QFont font;
  QPointF promptBaseline;  // the prompt sign's
  QRectF promptBox;
  std::vector<Line> lines;
  QRectF cursor;
};

}  // namespace agent
