#include "Mac/PreferencePane/Pages/PageFades.h"

#include <QGraphicsOpacityEffect>
#include <cmath>

namespace prefpane {

namespace {

QGraphicsOpacityEffect* effectOf(QWidget* target) {
  if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(target->graphicsEffect())) return effect;
  auto* effect = new QGraphicsOpacityEffect(target);
  effect->setOpacity(1.0);
  // Fully opaque, the effect stands aside: an effect draws its widget offscreen first, and
  // an effect inside another's offscreen drawing fails ("a paint device can only be
  // painted by one painter at a time"), which left faded-in parts undrawn.
  effect->setEnabled(false);
  QObject::connect(effect, &QGraphicsOpacityEffect::opacityChanged, effect,
                   [effect](qreal opacity) { effect->setEnabled(opacity < 1.0); });
  target->setGraphicsEffect(effect);
  return effect;
}

}  // namespace

int PageFades::milliseconds(double seconds) { return static_cast<int>(std::lround(seconds * 1000.0)); }

QPropertyAnimation* PageFades::fadeAnimation(QWidget* target, double from, double to, double seconds) {
  auto* animation = new QPropertyAnimation(effectOf(target), "opacity", target);
  animation->setStartValue(from);
  animation->setEndValue(to);
  animation->setDuration(milliseconds(seconds));
  return animation;
}

double PageFades::opacity(const QWidget* target) {
  if (!target) return 1.0;
  const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(target->graphicsEffect());
  return effect ? effect->opacity() : 1.0;
}

void PageFades::setOpacity(QWidget* target, double opacity) {
  if (target) effectOf(target)->setOpacity(opacity);
}

}  // namespace prefpane
