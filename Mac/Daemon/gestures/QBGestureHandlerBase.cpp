#include "Mac/Daemon/gestures/QBGestureHandlerBase.h"

#include "Platform/input/QBInjector.h"
#include "Platform/input/QBInjectorFactory.h"

input::OutputQueue* QBGestureHandlerBase::outputQueue() const {
  return device_ ? &device_->injectorFactory().queue() : nullptr;
}

std::unique_ptr<input::QBInjector> QBGestureHandlerBase::newInjector() const {
  if (!device_) return nullptr;
  return device_->injectorFactory().newInjectorWithUnitWidthHeightLogger(1.0, 1.0, 1.0, nullptr);
}

std::uint64_t QBGestureHandlerBase::nowNs() const {
  if (!device_) return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(device_->loop().now().time_since_epoch()).count());
}

std::int64_t QBGestureHandlerBase::msSince(std::uint64_t thenNs) const {
  const std::uint64_t now = nowNs();
  if (thenNs == 0 || thenNs > now) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int64_t>((now - thenNs) / 1000000);
}

int gestureAnalyticsContext(GestureDevice* device, unsigned gestureId) {
  if (!device) return 0;
  const auto settings = device->currentDeviceSettings();
  if (!settings || settings->getString("currentSettingsGroup") != "Fn") return 0;
  return gestureId == gestureid::kVirtualGestureButton ? 2 : 1;
}
