// The user's idle time on a private X server (skipped where Xvfb is missing).

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/desktop/IdleTime.h"
#include "Platform/desktop/X11Display.h"
#include "Platform/log/tests/PlatformLogLines.h"

namespace desktop {
namespace {

TEST(IdleTime, ReadsTheServersIdleCounterAndScalesSecondsByTwoToTheThirtieth) {
  if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  corv::testing::PrivateXServer server;
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
  IdleTime idle(server.name());
  const auto nanoseconds = idle.timeIdle();
  EXPECT_EQ(nanoseconds % 1000000u, 0u);  // the server counts milliseconds
  EXPECT_EQ(idle.secondsIdle(), idle.timeIdle() >> 30);
}

TEST(IdleTime, ALostServerRaisesTheNamedErrorAndTheProcessGoesOn) {
  if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  corv::testing::PrivateXServer server;
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
  platform_log::testing::PlatformLogLines log;
  IdleTime idle(server.name());
  server.kill();
  for (int i = 0; i < 2; ++i) {
    try {
      idle.timeIdle();
      ADD_FAILURE() << "an idle time from a server that is gone";
    } catch (const IdleTimeError& e) {
      EXPECT_EQ(e.name(), "IdleTimeSystemTimeError");
    }
  }
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("the idle time"), std::string::npos) << lines[0];
}

TEST(IdleTime, WithoutADisplayRaisesTheNamedError) {
  try {
    IdleTime idle(":4711");
    FAIL() << "a display that does not exist was opened";
  } catch (const IdleTimeError& e) {
    EXPECT_EQ(e.name(), "IdleTimeIOKitError");
  }
}

}  // namespace
}  // namespace desktop
