// The services that the device objects of every device share: the first use of what they
// make on first use, from two device threads at once, makes one object, and the wheel
// services make what they ask with up front (the races show under ThreadSanitizer).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <memory>
#include <string>
#include <thread>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/tests/TestFeatureServices.h"
#include "Mac/Daemon/features/wheel/DesktopWheelServices.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/input/InjectorSharedState.h"
#include "Platform/input/Log.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

TEST(FeatureServicesFirstUse, TwoDeviceThreadsAtOnceGetOneLeftHandedSetting) {
  // No desktop to ask: the setting made is the fixed one, and no display is opened.
  const corv::testing::TempDir folder;
  ::setenv("XDG_DATA_DIRS", (folder / "no-schemas").c_str(), 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  ::unsetenv("DISPLAY");
  runloop::ManualRunLoop loop;
  for (int round = 0; round < 50; ++round) {
    agent_testing::TestFeatureServices services{loop};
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

TEST(FeatureServicesFirstUse, WheelServicesConnectTheirKeyboardWhenMadeNotAtTwoThreadsFirstQuestions) {
  // No X server and no Wayland session: the modifiers come from the keyboards' state or
  // the factory's queue, and each making of that state says so in one line.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("XDG_SESSION_TYPE", "x11", 1);
  std::atomic<int> made{0};
  input::setLogSink([&made](input::LogLevel, std::string_view, std::string_view message) {
    if (message.find("modifier keys without an X server") != std::string_view::npos) ++made;
  });
  runloop::ManualRunLoop loop;
  input::OutputQueue queue(loop, std::make_unique<input::RecordingSink>());
  const input::QBInjectorFactory injectors(
      queue, std::make_shared<input::InjectorSharedState>([&loop] { return loop.now(); }));
  const SystemWheelClock clock;
  for (int round = 0; round < 50; ++round) {
    made = 0;
    DesktopWheelServices services(injectors, clock);
    ASSERT_EQ(made, 1) << "round " << round;
    std::latch start(2);
    bool shift = true;
    bool option = true;
    std::thread one([&] {
      start.arrive_and_wait();
      shift = services.shiftHeld();
    });
    std::thread two([&] {
      start.arrive_and_wait();
      option = services.optionHeld();
    });
    one.join();
    two.join();
    EXPECT_EQ(made, 1) << "round " << round;
    EXPECT_FALSE(shift || option) << "round " << round;  // the queue holds no modifier
  }
  input::setLogSink(nullptr);
}

}  // namespace
