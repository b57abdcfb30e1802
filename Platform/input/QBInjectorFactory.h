#pragma once
// Makes a program's injectors, all over one scroll and swipe state (a phased scroll or an
// application swipe begun through one is ended or arbitrated by scrolls through another),
// each as the maker the factory holds makes it. The agent's composition makes one whose
// injectors carry the desktop's gesture translator and hands it to everything that makes an
// injector; a test makes its own over its doubles.

#include <functional>
#include <memory>

#include "Platform/input/InjectorSharedState.h"
#include "Platform/input/QBInjector.h"

namespace input {

class QBInjectorFactory {
 public:
  // Makes an injector of the unit, width, height and logger (not owned, may be null) over
  // the state the factory's injectors share.
  using Maker = std::function<std::unique_ptr<QBInjector>(double unit, double width, double height,
                                                          QBGestureLogger* logger,
                                                          std::shared_ptr<InjectorSharedState> shared)>;

  // Plain injectors: their system gesture events go nowhere.
  explicit QBInjectorFactory(std::shared_ptr<InjectorSharedState> shared);
  // Both are required (std::invalid_argument without one).
  QBInjectorFactory(std::shared_ptr<InjectorSharedState> shared, Maker maker);

  // initWithUnit:width:height:logger:
  std::unique_ptr<QBInjector> newInjectorWithUnitWidthHeightLogger(double unit, double width, double height,
                                                                   QBGestureLogger* logger) const;
  // The state every injector made here shares.
  const std::shared_ptr<InjectorSharedState>& sharedState() const { return shared_; }

 private:
  std::shared_ptr<InjectorSharedState> shared_;
  Maker maker_;
};

// Plain injectors over a state of their own on the system clock: where nothing turns
// system gesture events into the desktop's (tests, tools, fuzzers).
class PlainInjectorFactory final : public QBInjectorFactory {
 public:
  PlainInjectorFactory();
};

}  // namespace input
