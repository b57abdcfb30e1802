#pragma once
// The fades of a page's parts: an opacity animation on a widget (through the widget's
// opacity effect, made on first use), run on Qt's animation timer and kept at its end
// value. Durations are given in seconds.

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace prefpane {

inline constexpr double kFadeSeconds = 0.2;
// The duration of every step of a change made with animations switched off.
inline constexpr double kNearInstantSeconds = 0.01;

class PageFades {
 public:
  // A new stopped animation of `target`'s opacity from `from` to `to`, owned by `target`.
  static QPropertyAnimation* fadeAnimation(QWidget* target, double from, double to, double seconds = kFadeSeconds);
  static QPropertyAnimation* fadeInAnimation(QWidget* target, double seconds = kFadeSeconds) {
    return fadeAnimation(target, 0.0, 1.0, seconds);
  }
  static QPropertyAnimation* fadeOutAnimation(QWidget* target, double seconds = kFadeSeconds) {
    return fadeAnimation(target, 1.0, 0.0, seconds);
  }
  // The widget's opacity (1 without an opacity effect), and setting it without animation.
  static double opacity(const QWidget* target);
  static void setOpacity(QWidget* target, double opacity);
  static int milliseconds(double seconds);
};

}  // namespace prefpane
