#include "Platform/input/QBInjectorFactory.h"

#include <stdexcept>

#include "Platform/runloop/RunLoop.h"

namespace input {
namespace {

QBInjectorFactory::Maker plainInjectors() {
  return [](double unit, double width, double height, QBGestureLogger* logger,
            std::shared_ptr<InjectorSharedState> shared) {
    return std::make_unique<QBInjector>(unit, width, height, logger, std::move(shared));
  };
}

}  // namespace

QBInjectorFactory::QBInjectorFactory(std::shared_ptr<InjectorSharedState> shared)
    : QBInjectorFactory(std::move(shared), plainInjectors()) {}

QBInjectorFactory::QBInjectorFactory(std::shared_ptr<InjectorSharedState> shared, Maker maker)
    : shared_(std::move(shared)), maker_(std::move(maker)) {
  if (!shared_ || !maker_) throw std::invalid_argument("an injector factory without its shared state or its maker");
}

std::unique_ptr<QBInjector> QBInjectorFactory::newInjectorWithUnitWidthHeightLogger(double unit, double width,
                                                                                   double height,
                                                                                   QBGestureLogger* logger) const {
  return maker_(unit, width, height, logger, shared_);
}

PlainInjectorFactory::PlainInjectorFactory()
    : QBInjectorFactory(std::make_shared<InjectorSharedState>([] { return runloop::Clock::now(); })) {}

}  // namespace input
