// This computer's host of cross-computer control as the agent makes it: the peer layer and
// the facade the container makes for the mice run by the clock the agent hands.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/src/Travex.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/travex/TravexAgentHost.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/PrivateHome.h"

namespace {

// The host is a local of each test, so it is gone before the context, defaults, notification
// centre and loop it was given, which last as long as the fixture.
class TravexAgentHostTest : public ::testing::Test {
 protected:
  TravexAgentHost::Options Options() const {
    TravexAgentHost::Options options;
    options.hostId = "0a1b2c3d_desk-q";
    options.secretsFile = corv::testing::privateHome() + "/TravexCredentials";
    return options;
  }

  ::corvane::IoC::Context context_;
  ::corvane::IoC::ContextScope scope_{context_};
  defaults::UserDefaults userDefaults{"com.corvane.tarsel", corv::testing::privateHome() + "/tarsel"};
  DeviceNotificationCenter deviceNotifications;
  runloop::ManualRunLoop mainLoop;
};

TEST_F(TravexAgentHostTest, ThePeerLayerAndTheFacadeRunByTheAgentsClock) {
  // Captured by reference below, so a later change to this variable is what the host's next
  // reading sees.
  std::int64_t milliseconds = 1'700'000'123'456;
  TravexAgentHost host(
      Options(), [&milliseconds] { return milliseconds; }, mainLoop, userDefaults, deviceNotifications);
  // The checks below dereference the facade, so the test must stop here if there is none.
  ASSERT_TRUE(host.facade());
  // The layer counts whole seconds: the 456 ms do not show, while the facade keeps them.
  EXPECT_EQ(host.layer().Now(), 1'700'000'123);
  EXPECT_EQ(host.facade()->NowMilliseconds(), 1'700'000'123'456);
  // 123.456 s plus 2.6 s is 126.056 s: the milliseconds carry, so the layer moves on by 3, where
  // adding just the step's whole seconds would give 125.
  milliseconds += 2'600;
  EXPECT_EQ(host.layer().Now(), 1'700'000'126);
  EXPECT_EQ(host.facade()->NowMilliseconds(), 1'700'000'126'056);
}

// The refusal has to come from the constructor itself, before anything asks for the time.
TEST_F(TravexAgentHostTest, IsNotMadeWithoutAClock) {
  EXPECT_THROW(
      TravexAgentHost(Options(), corvane::travex::MillisecondsClock{}, mainLoop, userDefaults, deviceNotifications),
      std::invalid_argument);
}

}  // namespace
