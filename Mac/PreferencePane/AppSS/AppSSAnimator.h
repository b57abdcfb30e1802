#pragma once
// How the popup animates its fades, slides and resizes: a group of values, each taken from
// its current value to a target over one duration, and a completion once all have arrived.
// QtAppSSAnimator runs them with Qt's animations (ease-in-ease-out where asked); tests
// install InstantAppSSAnimator, which applies the targets and completes at once.

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace prefpane {

struct AppSSAnimatedValue {
  double from = 0;
  double to = 0;
  std::function<void(double)> apply;
};

class AppSSAnimator {
 public:
  virtual ~AppSSAnimator() = default;
  // `owner` bounds the group's life: gone, nothing more is applied or completed.
  virtual void runGroup(QObject* owner, double seconds, bool easeInEaseOut, std::vector<AppSSAnimatedValue> values,
                        std::function<void()> completion) = 0;
};

class QtAppSSAnimator final : public AppSSAnimator {
 public:
  void runGroup(QObject* owner, double seconds, bool easeInEaseOut, std::vector<AppSSAnimatedValue> values,
                std::function<void()> completion) override;
};

class InstantAppSSAnimator final : public AppSSAnimator {
 public:
  void runGroup(QObject* owner, double seconds, bool easeInEaseOut, std::vector<AppSSAnimatedValue> values,
                std::function<void()> completion) override;
  // The durations of the groups run, in order.
  std::vector<double> durations;
};

}  // namespace prefpane
