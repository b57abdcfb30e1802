/*
 * Builds the standard pair of log sinks, where a system line goes to standard error as well as to
 * syslog.
 */
#include "Mac/SetupCommon/SetupLog.h"

#include <syslog.h>

#include <cstdio>

namespace setup {

SetupLog SetupLog::standard() {
  return SetupLog{
      [](const std::string& line) {
        ::syslog(LOG_WARNING, "%s", line.c_str());
        std::fprintf(stderr, "%s\n", line.c_str());
      },
      [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); },
  };
}

}  // namespace setup
