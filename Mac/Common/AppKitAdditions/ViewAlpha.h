#pragma once
// A view's alpha value: the opacity of an effect the view keeps for it (1 without one).

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace corv {

inline void setAlphaValue(QWidget& view, double alpha) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view.graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(&view);
    view.setGraphicsEffect(effect);
  }
  effect->setOpacity(alpha);
}

inline double alphaValue(const QWidget& view) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view.graphicsEffect());
  return effect ? effect->opacity() : 1.0;
}

}  // namespace corv
