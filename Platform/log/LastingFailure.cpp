/*
 * Writes a failure only when the atomic exchange turns the flag from false to true, so of threads
 * failing together one writes.
 */
#include "Platform/log/LastingFailure.h"

#include "Platform/log/PlatformLog.h"

namespace platform_log {

void LastingFailure::failed(const std::string& why) {
  if (lasting_.exchange(true)) return;
  write(level_, tag_, "%s", why.c_str());
}

}  // namespace platform_log
