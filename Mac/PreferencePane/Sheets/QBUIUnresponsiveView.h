#pragma once
// The shade under a sheet: a dark view over the whole content of a window that takes every
// click, key and wheel turn, so nothing under it answers while the sheet is up; the Escape
// key alone goes on to its window, where the sheet on it takes it. It keeps
// the size of its window and fades in and out through its opacity.

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <functional>

namespace prefpane {

class QBUIUnresponsiveView final : public QWidget {
 public:
  // The shade's full opacity, and how long a fade takes.
  static constexpr double kShadeAlpha = 0.8;
  static constexpr int kFadeMilliseconds = 250;

  // Laid over `window` (none: laid nowhere, it still fades), 2 points below its top.
  explicit QBUIUnresponsiveView(QWidget* window);

  double alphaValue() const { return effect_->opacity(); }
  // Animates the opacity to `alpha`; `done` runs once the fade has ended.
  void fadeTo(double alpha, std::function<void()> done);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void followWindow();

  QPointer<QWidget> window_;
  QGraphicsOpacityEffect* effect_;
  QPropertyAnimation fade_;
};

}  // namespace prefpane
