#include "CorvBrivelDriver/host/HostLog.h"

#include <cstdio>

namespace driverhost {

void HostLog::write(std::string_view line) {
  if (sink_) {
    sink_(line);
    return;
  }
  std::fprintf(stderr, "corv-driverhost: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace driverhost
