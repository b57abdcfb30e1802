/*
 * Runs a set of value changes either over time with Qt's animations or at once, and calls the
 * completion after the last value has arrived.
 */
#include "Mac/PreferencePane/AppSS/AppSSAnimator.h"

#include <QParallelAnimationGroup>
#include <QVariantAnimation>

namespace prefpane {

void QtAppSSAnimator::runGroup(QObject* owner, double seconds, bool easeInEaseOut,
                               std::vector<AppSSAnimatedValue> values, std::function<void()> completion) {
  auto* group = new QParallelAnimationGroup(owner);
  for (AppSSAnimatedValue& value : values) {
    auto* animation = new QVariantAnimation(group);
    animation->setStartValue(value.from);
    animation->setEndValue(value.to);
    // Qt counts in whole milliseconds: 0.25 seconds becomes 250.
    animation->setDuration(static_cast<int>(seconds * 1000));
    if (easeInEaseOut) animation->setEasingCurve(QEasingCurve::InOutQuad);
    // With the group as context, the connection ends when the owner deletes the group.
    QObject::connect(animation, &QVariantAnimation::valueChanged, group,
                     [apply = value.apply](const QVariant& v) { apply(v.toDouble()); });
    group->addAnimation(animation);
  }
  // Connected before start(), since a group of zero length can finish inside it. deleteLater is
  // used because the group is still emitting.
  QObject::connect(group, &QAbstractAnimation::finished, group, [group, completion = std::move(completion)] {
    if (completion) completion();
    group->deleteLater();
  });
  group->start();
}

void InstantAppSSAnimator::runGroup(QObject*, double seconds, bool, std::vector<AppSSAnimatedValue> values,
                                    std::function<void()> completion) {
  durations.push_back(seconds);
  for (AppSSAnimatedValue& value : values) value.apply(value.to);
  if (completion) completion();
}

}  // namespace prefpane
