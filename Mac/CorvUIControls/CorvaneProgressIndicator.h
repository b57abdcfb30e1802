#pragma once
// Busy and progress displays drawn without images: the ring spinner (a three-quarter arc
// over a quarter track, or one thick arc), the horizontal progress bar, and the small
// arc spinner the rounded button shows while busy. Rotations are animations on Qt's
// animation timer, so tests can drive them with their own animation driver.

#include <QColor>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>
#include <optional>

#include "Mac/CorvUIControls/QBStyleSheet.h"

// One full turn every 1.2 s, endlessly: from 360 to 0 degrees, or from 0 to 360.
class RotationAnimation : public QVariantAnimation {
 public:
  RotationAnimation(QWidget* view, bool fromFullTurn);
  double angle() const { return currentValue().toDouble(); }
};

class CorvaneProgressIndicator : public QWidget {
  Q_OBJECT
 public:
  // Builds no rings (awakeFromNib or the other constructor does).
  explicit CorvaneProgressIndicator(QWidget* parent = nullptr);
  CorvaneProgressIndicator(const QRect& frame, double lineWidthInPixels, bool newStyle = false,
                           QWidget* parent = nullptr);

  void awakeFromNib();
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const;

  bool newStyle = false;
  double lineWidthInPixels = 4.0;
  std::shared_ptr<QBStyleSheet> styleSheet;
  bool hasLayers() const { return diameter_.has_value(); }
  const std::optional<double>& diameter() const { return diameter_; }
  bool hasTrack() const { return hasLayers() && !builtNewStyle_; }
  double arcLineWidth() const { return builtNewStyle_ ? 12 : builtLineWidth_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildLayers();
  std::optional<double> diameter_;
  bool builtNewStyle_ = false;
  double builtLineWidth_ = 0;
  std::unique_ptr<RotationAnimation> rotation_;
};

class CVUIProgressIndicator : public QWidget {
  Q_OBJECT
 public:
  explicit CVUIProgressIndicator(QWidget* parent = nullptr);

  // Fills unset values with their defaults and lays the bar out.
  void awakeFromNib();
  void setup();

  void setValue(double value);
  double value() const { return value_; }
  void setMin(double min) { min_ = min; update(); }
  void setMax(double max) { max_ = max; update(); }
  double min() const { return min_; }
  double max() const { return max_; }
  void setActive(bool active) { active_ = active; update(); }
  bool active() const { return active_; }
  void setMargin(double margin) { margin_ = margin; setup(); }
  void setThickness(double thickness) { thickness_ = thickness; setup(); }
  void setRadius(double radius) { radius_ = radius; setup(); }
  void setColor(std::optional<QColor> c) { color_ = c; update(); }
  void setHighlight(std::optional<QColor> c) { highlight_ = c; update(); }
  void setBackground(std::optional<QColor> c) { background_ = c; update(); }
  // Action targets for other controls: a slider's value, a checkbox's state.
  void setValueFromExternal(double senderValue) { setValue(senderValue); }
  void setActiveFromExternal(bool senderIsOn) { setActive(senderIsOn); }

  const QPainterPath& path() const { return path_; }
  double cornerRadius() const;
  // The right edge of the filled part in Qt coordinates.
  double fillEdge() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool active_ = false;
  double min_ = 0, max_ = 0, value_ = 0, margin_ = 0, thickness_ = 0, radius_ = 0;
  std::optional<QColor> color_, highlight_, background_;
  QPainterPath path_;
};

class QBInnerSpinner : public QWidget {
  Q_OBJECT
 public:
  explicit QBInnerSpinner(const QRect& frame, double thickness = 3.0, QWidget* parent = nullptr);

  void setup();
  void setThickness(double thickness) { thickness_ = thickness; setup(); }
  double thickness() const { return thickness_; }
  void start();
  void stop();
  bool isAnimating() const;
  const std::optional<QPainterPath>& path() const { return path_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double thickness_;
  std::optional<QPainterPath> path_;
  std::unique_ptr<RotationAnimation> rotation_;
};

class QBSpinner : public QWidget {
  Q_OBJECT
 public:
  explicit QBSpinner(const QRect& frame, double thickness = 3.0, QWidget* parent = nullptr);

  void setThickness(double thickness);
  double thickness() const { return thickness_; }
  void start();
  void stop();
  bool isAnimating() const { return inner_->isAnimating(); }
  QBInnerSpinner* inner() const { return inner_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  double thickness_;
  QBInnerSpinner* inner_;
};
