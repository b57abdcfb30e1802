#pragma once
// The installer's two progress indicators: a ring that grows with the value, and the
// spinner, an arc that turns on an ease-in-out curve.

#include <QColor>
#include <QWidget>

class QVariantAnimation;

class ProgressIndicator : public QWidget {
 public:
  explicit ProgressIndicator(QWidget* parent = nullptr);

  double value = 0;
  double maximum = 100;
  QString fontName = "Helvetica-Bold";
  double fontSize = 24;
  QColor lineColor;

  // The ring's end angle in degrees, counter-clockwise from the right.
  double sweepDegrees() const { return maximum > 0 ? value / maximum * 360.0 : 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CorvaneProgressIndicator : public QWidget {
 public:
  // The style in force now is the one the arcs are built in.
  explicit CorvaneProgressIndicator(bool newStyle = false, QWidget* parent = nullptr);

  QColor backgroundColor;
  QColor foregroundColor;

  void setNewStyle(bool newStyle) { newStyle_ = newStyle; }
  bool newStyle() const { return newStyle_; }
  void startAnimating();
  void stopAnimating();
  bool animating() const { return animating_; }

  // What is drawn: the foreground arc (0 to 0.75 of the circle) with its width, and the
  // background arc (0.75 to 1) only where it was built (old style) and is still coloured.
  double foregroundLineWidth() const { return builtNewStyle_ ? 12 : 4; }
  bool drawsBackground() const { return !builtNewStyle_ && !newStyle_; }
  // The rotation in degrees (2π down to 0 over a turn).
  double rotation() const { return rotation_; }
  QVariantAnimation* animation() const { return animation_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool newStyle_;
  bool builtNewStyle_;
  bool animating_ = false;
  double rotation_ = 0;
  QVariantAnimation* animation_;
};

// A plain colour, or an image stretched over the bounds.
class Slate : public QWidget {
 public:
  using QWidget::QWidget;
  QColor color;
  QPixmap swatch;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
