#include "Mac/Daemon/devices/legacy/LegacyContext.h"

#include <chrono>

double LegacyContext::now() const {
  if (wallClock) return wallClock();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
