// A lasting failure is said when it begins, not while it lasts, and again after a recovery.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/log/LastingFailure.h"
#include "Platform/log/tests/PlatformLogLines.h"

namespace platform_log {
namespace {

TEST(LastingFailure, SaidWhenItBeginsAndAgainAfterARecovery) {
  testing::PlatformLogLines log;
  LastingFailure failure(Level::Warning, "bluetooth");
  for (int i = 0; i < 8; ++i) failure.failed("cannot reach the system bus: try " + std::to_string(i));
  EXPECT_TRUE(failure.lasting());
  failure.recovered();
  failure.recovered();
  EXPECT_FALSE(failure.lasting());
  for (int i = 0; i < 3; ++i) failure.failed("cannot reach the system bus: again " + std::to_string(i));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"cannot reach the system bus: try 0",
                                                   "cannot reach the system bus: again 0"}));
}

}  // namespace
}  // namespace platform_log
