// Lines caused by a source pass its limiter per source, tag and format while its scope
// lives, on a fake clock; written through the platform log as a layer writes them.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Platform/log/LineCause.h"
#include "Platform/log/PlatformLog.h"
#include "Platform/log/tests/PlatformLogLines.h"

namespace platform_log {
namespace {

using namespace std::chrono_literals;

TEST(LineCause, ACausedFloodIsALineAnIntervalPerSourceTagAndFormatWithItsCount) {
  std::chrono::steady_clock::time_point now{1h};
  LogRateLimiter limiter(60s, [&] { return now; });
  const LineCause mouse{&limiter, "mouse"}, keyboard{&limiter, "keyboard"};
  testing::PlatformLogLines log;
  {
    const LineCauseScope scope(&mouse);
    for (int i = 0; i < 1000; ++i) write(Level::Warning, "hid", "report %d dropped", i);
    write(Level::Error, "hid", "device gone");  // another format: a line of its own
    write(Level::Info, "hid", "detail %d", 1);  // not written by default: never held back
    write(Level::Info, "hid", "detail %d", 2);
    {
      const LineCauseScope other(&keyboard);
      write(Level::Warning, "hid", "report %d dropped", 0);
      const UncausedScope nobodys;
      write(Level::Warning, "hid", "report %d dropped", 1);
      write(Level::Warning, "hid", "report %d dropped", 2);
    }
    write(Level::Warning, "hid", "report %d dropped", 1000);  // the mouse's again
    now += 60s;
    write(Level::Warning, "hid", "report %d dropped", 1001);
  }
  write(Level::Warning, "hid", "report %d dropped", 2000);  // no cause: always written
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"report 0 dropped", "device gone", "detail 1", "detail 2",
                                                   "report 0 dropped", "report 1 dropped", "report 2 dropped",
                                                   "report 1001 dropped (1000 more like it held back)",
                                                   "report 2000 dropped"}));
}

}  // namespace
}  // namespace platform_log
