#include "Mac/Daemon/features/QBFeatureServices.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/AppKitAdditions/NSWindow+PhotoshopAdditions.h"
#include "Mac/Daemon/features/QBAccessibilityPermission.h"
#include "Mac/Daemon/features/wheel/QBX11ModifierMonitor.h"
#include "Platform/desktop/IdleTime.h"

#include <list>
#include <optional>
#include <mutex>
#include <vector>

namespace {

std::mutex& servicesLock() {
  static std::mutex lock;
  return lock;
}
std::shared_ptr<QBFeatureServices>& installed() {
  static std::shared_ptr<QBFeatureServices> services;
  return services;
}

struct SleepObservers {
  std::list<std::weak_ptr<std::function<void()>>> handlers;
};
SleepObservers& sleepObservers() {
  static SleepObservers observers;
  return observers;
}

}  // namespace

double QBFeatureServices::secondsIdle() {
  // The X server is asked once whether it can tell; without it the user counts as present.
  static std::mutex lock;
  static std::optional<std::unique_ptr<desktop::IdleTime>> idle;
  std::lock_guard<std::mutex> hold(lock);
  if (!idle) {
    try {
      idle = std::make_unique<desktop::IdleTime>();
    } catch (const desktop::IdleTimeError& error) {
      corv::trace("QBFeatureServices", 3, "no idle time (%s: %s): the user counts as present", error.name().c_str(),
                  error.what());
      idle = nullptr;
    }
  }
  if (!*idle) return 0;
  try {
    return static_cast<double>((*idle)->secondsIdle());
  } catch (const desktop::IdleTimeError&) {
    return 0;
  }
}

QBFeatureServices& QBFeatureServices::shared() {
  static QBFeatureServices defaults;
  std::lock_guard<std::mutex> hold(servicesLock());
  return installed() ? *installed() : defaults;
}

void QBFeatureServices::install(std::shared_ptr<QBFeatureServices> services) {
  std::lock_guard<std::mutex> hold(servicesLock());
  installed() = std::move(services);
}

QBFeatureServices::Observer QBFeatureServices::observeWillSleep(std::function<void()> handler) {
  auto shared = std::make_shared<std::function<void()>>(std::move(handler));
  sleepObservers().handlers.push_back(shared);
  return shared;
}

void QBFeatureServices::postWillSleep() {
  auto& handlers = sleepObservers().handlers;
  // Copy first: a handler may add or drop observers.
  std::vector<std::shared_ptr<std::function<void()>>> live;
  for (auto it = handlers.begin(); it != handlers.end();) {
    if (auto handler = it->lock()) {
      live.push_back(std::move(handler));
      ++it;
    } else {
      it = handlers.erase(it);
    }
  }
  for (const auto& handler : live) (*handler)();
}

bool QBFeatureServices::isAccessibilityApproved() { return QBAccessibilityPermission::shared().isAccessibilityApproved(); }

void QBFeatureServices::registerForAccessibilityResponse(std::function<void()> granted) {
  QBAccessibilityPermission::shared().registerForAccessibilityResponse(std::move(granted));
}

void QBFeatureServices::requestAccessibilityIfNeededForDevice(std::uint32_t modelId, std::uint32_t unitId) {
  QBAccessibilityPermission::shared().requestAccessibilityIfNeededForDeviceUnitId(modelId, unitId);
}

bool QBFeatureServices::optionKeyHeld() {
  // One connection for the questions, made at the first one (main thread only).
  static QBX11ModifierMonitor* keyboard = new QBX11ModifierMonitor(nullptr);
  return keyboard->optionHeld();
}

QBFeatureServices::Observer QBFeatureServices::observeModifierFlags(std::function<void()> changed) {
  auto monitor = std::make_shared<QBX11ModifierMonitor>(std::move(changed));
  if (!monitor->connected()) return nullptr;
  return monitor;
}

bool QBFeatureServices::isPhotoshopUnderMouseCursor() { return PhotoshopAdditions::isPhotoshopUnderMouseCursor(); }
