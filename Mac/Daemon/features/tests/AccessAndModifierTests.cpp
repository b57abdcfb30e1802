// Access to post input, checked again every 5 s on a fake clock until the uinput device
// becomes writable; the modifier monitor over a private X server: Alt (Option) locked and
// unlocked through XKB reaches the handler on the main loop; nothing without a server.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Daemon/features/QBAccessibilityPermission.h"
#include "Mac/Daemon/features/wheel/QBX11ModifierMonitor.h"
#include "Platform/desktop/X11Display.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/log/tests/PlatformLogLines.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Common/tests/XServerLossSweep.h"
#include "testing/Patience.h"

namespace {

using namespace std::chrono_literals;

class MainLoopTest : public ::testing::Test {
 protected:
  // The loop the permission and the monitors are handed.
  runloop::ManualRunLoop loop;
};

TEST_F(MainLoopTest, AccessIsCheckedAgainUntilTheDeviceIsWritable) {
  const ::corv::testing::TempDir folder;
  const auto device = folder / "uinput";
  std::filesystem::remove(device);
  int granted = 0;
  {
    QBAccessibilityPermission permission(loop, device.string());
    EXPECT_FALSE(permission.isAccessibilityApproved());
    permission.registerForAccessibilityResponse([&] { ++granted; });
    permission.registerForAccessibilityResponse([&] { ++granted; });
    EXPECT_EQ(loop.activeTimers(), 1u);  // one check for every waiter

    loop.advance(10s);
    EXPECT_EQ(granted, 0);
    std::ofstream(device).put('\n');
    loop.advance(4s);
    EXPECT_EQ(granted, 0);  // not before the next check
    loop.advance(1s);
    EXPECT_EQ(granted, 2);
    EXPECT_EQ(permission.waiting(), 0u);
    EXPECT_EQ(loop.activeTimers(), 0u);
    loop.advance(10s);
    EXPECT_EQ(granted, 2);  // each waiter once
    EXPECT_TRUE(permission.isAccessibilityApproved());

    // A waiter left when the permission object ends is never called.
    std::filesystem::remove(device);
    permission.registerForAccessibilityResponse([&] { ++granted; });
  }
  std::ofstream(device).put('\n');
  loop.advance(10s);
  std::filesystem::remove(device);
  EXPECT_EQ(granted, 2);
}

TEST_F(MainLoopTest, WithTheInjectionLogAccessIsThereWithoutTheDevice) {
  const ::corv::testing::TempDir folder;
  const auto device = folder / "uinput";
  std::filesystem::remove(device);
  QBAccessibilityPermission permission(loop, device.string(), true);
  EXPECT_TRUE(permission.isAccessibilityApproved());
  int asked = 0;
  QBAccessibilityPermission::Services services;
  services.requestAccessibilityIfNeeded = [&] { ++asked; };
  permission.setServices(std::move(services));
  permission.requestAccessibilityIfNeededForDeviceUnitId(0xB023, 0x0a1b2c3d);
  EXPECT_EQ(asked, 0);
}

TEST_F(MainLoopTest, ResponsesRunOnceInOrderAndACheckRunsThemAtOnce) {
  const ::corv::testing::TempDir folder;
  const auto device = folder / "uinput";
  std::filesystem::remove(device);
  std::vector<int> ran;
  QBAccessibilityPermission permission(loop, device.string());
  permission.registerForAccessibilityResponse(nullptr);  // marks the wait only
  EXPECT_TRUE(permission.accessibilityBlocked());
  EXPECT_EQ(loop.activeTimers(), 0u);
  permission.registerForAccessibilityResponse([&] { ran.push_back(1); });
  permission.registerForAccessibilityResponse([&] { ran.push_back(2); });
  EXPECT_EQ(loop.activeTimers(), 1u);
  permission.accessibilityCheck();  // no access yet
  EXPECT_TRUE(ran.empty());
  std::ofstream(device).put('\n');
  permission.accessibilityCheck();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_FALSE(permission.accessibilityBlocked());
  permission.accessibilityCheck();
  loop.advance(10s);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(loop.activeTimers(), 0u);  // the check stopped at its next tick
  std::filesystem::remove(device);
}

TEST_F(MainLoopTest, EachDeviceUnitIsAskedOnceAndTheRecordOutlivesTheAgent) {
  const ::corv::testing::TempDir folder;
  const auto device = folder / "uinput";
  std::filesystem::remove(device);
  // The device units' settings, as the settings store keeps them across agent runs.
  std::map<std::pair<std::uint32_t, std::uint32_t>, bool> stored{{{0x24082, 0x5c408201}, true}};
  int prompts = 0;
  auto services = [&] {
    QBAccessibilityPermission::Services s;
    s.requestShown = [&](std::uint32_t pid, std::uint32_t unit) -> std::optional<bool> {
      auto it = stored.find({pid, unit});
      if (it == stored.end()) return std::nullopt;
      return it->second;
    };
    s.recordRequestShown = [&](std::uint32_t pid, std::uint32_t unit) { stored[{pid, unit}] = true; };
    s.requestAccessibilityIfNeeded = [&] { ++prompts; };
    return s;
  };
  {
    QBAccessibilityPermission permission(loop, device.string());
    permission.setServices(services());
    permission.requestAccessibilityIfNeededForDeviceUnitId(0x24082, 0x5c408200);  // no settings yet
    permission.requestAccessibilityIfNeededForDeviceUnitId(0x24082, 0x5c408200);
    permission.requestAccessibilityIfNeededForDeviceUnitId(0x24082, 0x5c408201);  // asked in an earlier run
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(stored.at({0x24082, 0x5c408200}));
  }
  QBAccessibilityPermission restarted(loop, device.string());
  restarted.setServices(services());
  restarted.requestAccessibilityIfNeededForDeviceUnitId(0x24082, 0x5c408200);
  EXPECT_EQ(prompts, 1);
  // With access there, nothing is asked or recorded.
  std::ofstream(device).put('\n');
  restarted.requestAccessibilityIfNeededForDeviceUnitId(0xB013, 0x1234);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(stored.count({0xB013, 0x1234}), 0u);
  std::filesystem::remove(device);
}

TEST_F(MainLoopTest, ModifierChangesReachTheHandler) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb could not start a private X server here";
  int changes = 0;
  QBX11ModifierMonitor monitor(loop, [&] { ++changes; }, server.name());
  ASSERT_TRUE(monitor.connected());
  EXPECT_FALSE(monitor.optionHeld());

  Display* other = XOpenDisplay(server.name().c_str());
  ASSERT_NE(other, nullptr);
  auto waitForChange = [&](int count) {
    const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
    while (changes < count && std::chrono::steady_clock::now() < end)
      if (loop.runOnce() == 0) std::this_thread::sleep_for(1ms);
    return changes >= count;
  };
  ASSERT_TRUE(XkbLockModifiers(other, XkbUseCoreKbd, Mod1Mask, Mod1Mask));
  XSync(other, False);
  ASSERT_TRUE(waitForChange(1));
  EXPECT_TRUE(monitor.optionHeld());
  ASSERT_TRUE(XkbLockModifiers(other, XkbUseCoreKbd, Mod1Mask, 0));
  XSync(other, False);
  ASSERT_TRUE(waitForChange(2));
  EXPECT_FALSE(monitor.optionHeld());
  XCloseDisplay(other);
}

TEST_F(MainLoopTest, ALostServerEndsOnlyTheMonitor) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb could not start a private X server here";
  platform_log::testing::PlatformLogLines log;
  int changes = 0;
  QBX11ModifierMonitor monitor(loop, [&] { ++changes; }, server.name());
  ASSERT_TRUE(monitor.connected());
  server.kill();
  EXPECT_FALSE(monitor.optionHeld());  // the process goes on
  EXPECT_FALSE(monitor.shiftHeld());
  loop.runUntilIdle();
  EXPECT_EQ(loop.activeFdSources(), 0u);
  EXPECT_EQ(changes, 0);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("the modifier monitor"), std::string::npos) << lines[0];
}

// The server gone at each request the monitor makes in turn, from its opening to its
// reading of the held Alt: nothing held, one line.
TEST_F(MainLoopTest, AServerGoneAtAnyRequestHoldsNoModifier) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb could not start a private X server here";
  Display* other = XOpenDisplay(server.name().c_str());
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(XkbLockModifiers(other, XkbUseCoreKbd, Mod1Mask, Mod1Mask));
  XSync(other, False);
  corv::testing::expectEachLossEndsOnlyTheCalls(server.name(), "the modifier monitor", [&](const std::string& display) {
    QBX11ModifierMonitor monitor(loop, [] {}, display);
    loop.runUntilIdle();
    return monitor.connected() && monitor.optionHeld();
  });
  XCloseDisplay(other);
}

TEST_F(MainLoopTest, NoServerNoModifiers) {
  QBX11ModifierMonitor monitor(loop, [] {}, ":4711");
  EXPECT_FALSE(monitor.connected());
  EXPECT_FALSE(monitor.optionHeld());
  EXPECT_EQ(loop.activeFdSources(), 0u);
}

}  // namespace
