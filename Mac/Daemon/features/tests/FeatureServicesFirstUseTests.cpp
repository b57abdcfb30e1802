// The feature services that the device objects of every device share: the first use of
// what they make on first use, from two device threads at once, makes one object (the
// race shows under ThreadSanitizer).

#include <gtest/gtest.h>

#include <cstdlib>
#include <latch>
#include <thread>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/tests/TestFeatureServices.h"
#include "Platform/desktop/LeftHandedSetting.h"

namespace {

TEST(FeatureServicesFirstUse, TwoDeviceThreadsAtOnceGetOneLeftHandedSetting) {
  // No desktop to ask: the setting made is the fixed one, and no display is opened.
  const corv::testing::TempDir folder;
  ::setenv("XDG_DATA_DIRS", (folder / "no-schemas").c_str(), 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  ::unsetenv("DISPLAY");
  for (int round = 0; round < 50; ++round) {
    agent_testing::TestFeatureServices services;
    std::latch start(2);
    LeftHandedSetting* first = nullptr;
    LeftHandedSetting* second = nullptr;
    std::thread one([&] {
      start.arrive_and_wait();
      first = &services.leftHandedSetting();
      services.screenLayout();
    });
    std::thread two([&] {
      start.arrive_and_wait();
      second = &services.leftHandedSetting();
      services.screenLayout();
    });
    one.join();
    two.join();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first, second) << "round " << round;
    EXPECT_EQ(first, &services.leftHandedSetting());
    EXPECT_TRUE(services.screenLayout().empty());  // no display: no monitors
  }
}

}  // namespace
