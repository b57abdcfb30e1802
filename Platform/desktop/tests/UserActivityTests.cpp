// User activity declared to a mocked screen saver service on a private bus: one
// SimulateUserActivity call per declaration; none taken without the service.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include "Platform/desktop/UserActivity.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/MockCalls.h"
#include "Platform/ipc/tests/PrivateBus.h"

namespace desktop {
namespace {

TEST(UserActivity, EachDeclarationIsOneCall) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  {
    ipc::testing::DbusMockTemplate screensaver(bus.address(), SCREENSAVER_TEMPLATE);
    ASSERT_TRUE(screensaver.waitForName("org.freedesktop.ScreenSaver"));
    EXPECT_TRUE(simulateUserActivity(bus.address()));
    EXPECT_TRUE(simulateUserActivity(bus.address()));
    const auto calls =
        ipc::testing::recordedCalls(screensaver, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "SimulateUserActivity");
  }
  EXPECT_FALSE(simulateUserActivity(bus.address()));
}

}  // namespace
}  // namespace desktop
