#include "Mac/Daemon/features/DeviceStrings.h"

#include <mutex>

namespace device_strings {
namespace {
std::mutex& lookupMutex() {
  static std::mutex mutex;
  return mutex;
}
Lookup& current() {
  static Lookup lookup;
  return lookup;
}
}  // namespace

void install(Lookup lookup) {
  std::lock_guard lock(lookupMutex());
  current() = std::move(lookup);
}

std::string localized(const std::string& key) {
  Lookup lookup;
  {
    std::lock_guard lock(lookupMutex());
    lookup = current();
  }
  return lookup ? lookup(key) : std::string();
}

}  // namespace device_strings
