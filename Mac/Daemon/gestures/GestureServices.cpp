#include "Mac/Daemon/gestures/GestureServices.h"

#include <mutex>

namespace {

std::mutex gMutex;
std::shared_ptr<GestureServices>& installed() {
  static std::shared_ptr<GestureServices> services;
  return services;
}

}  // namespace

GestureServices& GestureServices::shared() {
  static GestureServices defaults;
  std::lock_guard lock(gMutex);
  return installed() ? *installed() : defaults;
}

void GestureServices::install(std::shared_ptr<GestureServices> services) {
  std::lock_guard lock(gMutex);
  installed() = std::move(services);
}
