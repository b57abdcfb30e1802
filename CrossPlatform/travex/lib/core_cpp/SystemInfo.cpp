#include "CrossPlatform/travex/lib/core_cpp/SystemInfo.h"

#include <unistd.h>

#include <cstring>

namespace corvane {

std::string SystemInfo::HostName() const {
  char name[255];
  if (gethostname(name, sizeof name) != 0) return {};
  if (!std::memchr(name, '\0', sizeof name)) return {};  // cut off: too long
  return name;
}

}  // namespace corvane
