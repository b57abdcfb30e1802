#pragma once
// Makes a program's injectors, all over one scroll and swipe state (a phased scroll or an
// application swipe begun through one is ended or arbitrated by scrolls through another)
// and one output queue, each as the maker the factory holds makes it. The agent's
// composition makes one over its output queue whose injectors carry the desktop's gesture
// translator and hands it to everything that makes an injector; a test makes its own over
// its doubles and its own queue.

#include <functional>
#include <memory>

#include "Platform/input/InjectorSharedState.h"
#include "Platform/input/QBInjector.h"

namespace input {

class OutputQueue;

class QBInjectorFactory {
 public:
  // Makes an injector of the unit, width, height and logger (not owned, may be null) over
  // the state the factory's injectors share, posting to the factory's queue.
  using Maker = std::function<std::unique_ptr<QBInjector>(double unit, double width, double height,
                                                          QBGestureLogger* logger,
                                                          std::shared_ptr<InjectorSharedState> shared,
                                                          OutputQueue& queue)>;

  // Plain injectors: their system gesture events go nowhere. The queue must outlive the
  // factory and its injectors.
  QBInjectorFactory(OutputQueue& queue, std::shared_ptr<InjectorSharedState> shared);
  // The state and the maker are required (std::invalid_argument without one).
  QBInjectorFactory(OutputQueue& queue, std::shared_ptr<InjectorSharedState> shared, Maker maker);

  // initWithUnit:width:height:logger:
  std::unique_ptr<QBInjector> newInjectorWithUnitWidthHeightLogger(double unit, double width, double height,
                                                                   QBGestureLogger* logger) const;
  // The state every injector made here shares.
  const std::shared_ptr<InjectorSharedState>& sharedState() const { return shared_; }
  // The queue every injector made here posts to, and the class-level calls of those who
  // make their injectors here.
  OutputQueue& queue() const { return queue_; }

 private:
  OutputQueue& queue_;
  std::shared_ptr<InjectorSharedState> shared_;
  Maker maker_;
};

// Plain injectors over a state of their own on the system clock: where nothing turns
// system gesture events into the desktop's (tests, tools, fuzzers).
class PlainInjectorFactory final : public QBInjectorFactory {
 public:
  // The queue must outlive the factory and its injectors.
  explicit PlainInjectorFactory(OutputQueue& queue);
};

}  // namespace input
