// The device selector against CorvMgrDaemon as a process on private buses, with two
// simulated receivers holding a mouse each: the window links up and shows two tiles. A
// mouse whose link goes down stays paired to its receiver, so its tile stays as it is;
// unplugging its receiver removes it from the agent's list, and its tile dims to half
// alpha until the receiver is plugged in again.

#include <gtest/gtest.h>

#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorController.h"
#include "Mac/PreferencePane/tests/WindowOnRealAgent.h"

namespace prefpane::testing {
namespace {

using namespace std::chrono_literals;

TEST(RealAgentSelector, TwoSimulatedMiceShowTwoTilesAndTheOneUnpluggedDims) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  agent::testing::AgentBuses buses;
  corv::testing::TempDir home;
  const auto devicesFolder = home / "hid";
  std::filesystem::create_directories(devicesFolder);
  const std::vector<std::string> first{"--name", "receiver-a", "--device", "0:0x4082:Sim Mouse"};
  auto receiver = std::make_unique<agent::testing::ControlledReceiver>(devicesFolder, first);
  agent::testing::ControlledReceiver other(devicesFolder, {"--name", "receiver-b", "--device", "0:0x4088:Sim Mouse Two"});
  ASSERT_TRUE(receiver->ready());
  ASSERT_TRUE(other.ready());
  agent::testing::NotificationLog notes(buses.session.address());
  agent::testing::AgentProcess agent(home, buses.session.address(), buses.system.address(), "agent.log",
                                     devicesFolder.string());
  ASSERT_TRUE(notes.waitFor(agent::kNotificationDaemonLaunched)) << agent.log();
  ipc::DaemonAccessClient client(buses.session.address());
  ASSERT_TRUE(agentListsDevices(client, 2, agent::testing::kGuard)) << agent.log();

  // The window, with test pages for the two mice.
  ManualAnimationDriver driver;
  WindowOnRealAgent window(buses.session.address(), home.path());
  FixedPageClass testMice({"TestMousePages", {0x24082, 0x24088}, {3}, 1, {}, {}});
  window.pages.registerViewControllerForPid(testMice, 0x24082);
  ASSERT_TRUE(window.open()) << agent.log();
  runloop::ManualRunLoop& loop = window.loop;
  std::unique_ptr<PrefsPane>& pane = window.pane;
  ASSERT_EQ(pane->currentPageId(), kDeviceSelectorViewPid);
  auto* selector = dynamic_cast<DeviceSelectorController*>(pane->currentViewController());
  ASSERT_NE(selector, nullptr);
  const auto& tiles = selector->deviceCollectionView()->tiles();
  ASSERT_EQ(tiles.size(), 2u);
  ASSERT_EQ(tiles[0]->device()->name, "Sim Mouse");
  EXPECT_DOUBLE_EQ(tiles[0]->alphaValue(), 1.0);
  EXPECT_DOUBLE_EQ(tiles[1]->alphaValue(), 1.0);

  ASSERT_TRUE(receiver->command("disconnect 0"));
  ASSERT_TRUE(turnUntil(loop, [&] { return tiles[0]->device()->powerStateText == "Disconnected"; })) << agent.log();
  driver.advanceBy(DeviceSelectorItemView::kAlphaFadeMilliseconds);
  EXPECT_DOUBLE_EQ(tiles[0]->alphaValue(), 1.0) << "still paired: not dimmed";
  ASSERT_TRUE(receiver->command("connect 0"));
  ASSERT_TRUE(turnUntil(loop, [&] { return tiles[0]->device()->powerStateText != "Disconnected"; })) << agent.log();

  receiver.reset();  // unplugged
  ASSERT_TRUE(turnUntil(loop, [&] { return tiles[0]->device()->delayedRemovalRequired; })) << agent.log();
  driver.advanceBy(DeviceSelectorItemView::kAlphaFadeMilliseconds);
  EXPECT_DOUBLE_EQ(tiles[0]->alphaValue(), DeviceSelectorItemView::kDimmedAlpha);
  EXPECT_DOUBLE_EQ(tiles[1]->alphaValue(), 1.0);
  EXPECT_EQ(tiles.size(), 2u) << "the tile stays, dimmed";

  receiver = std::make_unique<agent::testing::ControlledReceiver>(devicesFolder, first);  // plugged in again
  ASSERT_TRUE(receiver->ready());
  // The mouse's arrival waits to be added with others (another list change of the agent's,
  // the other mouse's among them, may come first).
  const auto mouseArrived = [&] {
    for (const auto& arrival : pane->coalescedListOfDevicesToAdd())
      if (arrival.pid == 0x24082) return true;
    return false;
  };
  ASSERT_TRUE(turnUntil(loop, mouseArrived)) << agent.log();
  loop.advance(PrefsPane::kCoalescedAddDelay);  // arrivals are added together
  EXPECT_FALSE(tiles[0]->device()->delayedRemovalRequired) << agent.log();
  driver.advanceBy(DeviceSelectorItemView::kAlphaFadeMilliseconds);
  EXPECT_DOUBLE_EQ(tiles[0]->alphaValue(), 1.0);

  pane.reset();
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0);
}

}  // namespace
}  // namespace prefpane::testing
