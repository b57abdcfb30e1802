/*
 * Binds one output queue and one shared scroll state to a maker function, then runs that maker for
 * each injector asked for. The shorter constructors fill in the missing parts and end in the
 * three-argument one, which checks them.
 */
#include "Platform/input/QBInjectorFactory.h"

#include <stdexcept>

#include "Platform/runloop/RunLoop.h"

namespace input {
namespace {

QBInjectorFactory::Maker plainInjectors() {
  return [](double unit, double width, double height, QBGestureLogger* logger,
            std::shared_ptr<InjectorSharedState> shared, OutputQueue& queue) {
    return std::make_unique<QBInjector>(unit, width, height, logger, std::move(shared), queue);
  };
}

}  // namespace

QBInjectorFactory::QBInjectorFactory(OutputQueue& queue, std::shared_ptr<InjectorSharedState> shared)
    : QBInjectorFactory(queue, std::move(shared), plainInjectors()) {}

QBInjectorFactory::QBInjectorFactory(OutputQueue& queue, std::shared_ptr<InjectorSharedState> shared, Maker maker)
    : queue_(queue), shared_(std::move(shared)), maker_(std::move(maker)) {
  // Tests the members, since the parameters have been moved from by now.
  if (!shared_ || !maker_) throw std::invalid_argument("an injector factory without its shared state or its maker");
}

std::unique_ptr<QBInjector> QBInjectorFactory::newInjectorWithUnitWidthHeightLogger(double unit, double width,
                                                                                   double height,
                                                                                   QBGestureLogger* logger) const {
  // Passes a copy of the shared pointer, so the state lives on while an injector holds it, but the
  // queue only by reference.
  return maker_(unit, width, height, logger, shared_, queue_);
}

PlainInjectorFactory::PlainInjectorFactory(OutputQueue& queue)
    : QBInjectorFactory(queue, std::make_shared<InjectorSharedState>([] { return runloop::Clock::now(); })) {}

}  // namespace input
