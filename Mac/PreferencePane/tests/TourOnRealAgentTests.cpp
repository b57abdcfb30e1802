// The guided tour end to end: CorvMgrDaemon as a process on private buses, the simulated
// receiver holding the mouse 0x2B030, and the window offscreen with its own pages and the
// families' tours installed. The mouse page's first appearance opens its tour, which
// records the unit's first session once and, when it ends, has the popup switch the
// application-specific settings on; the tour button opens it again, and that tour writes
// nothing and only refreshes the popup's badge.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/MousePages/MousePageTour.h"
#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/GuidedTours.h"
#include "Mac/PreferencePane/tests/TourWindowOnRealAgent.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorController.h"
#include "Mac/PreferencePane/tests/WindowOnRealAgent.h"

namespace onboarder::tours {
namespace {

using namespace std::chrono_literals;
using prefpane::testing::WindowOnRealAgent;

constexpr std::uint32_t kMouse = 0x2B030;

// The tour at the head of the window's shown sheets.
DeviceOnboardingViewController* shownTour(prefpane::PrefsPane& pane) {
  const auto& shown = pane.modalQueue().arrayModalViewControllers();
  return shown.empty() ? nullptr : dynamic_cast<DeviceOnboardingViewController*>(shown.front().get());
}

TEST(TourOnRealAgent, FirstTourRecordsItsSessionAndSwitchesProfilesOnASecondOnlyRefreshes) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  agent::testing::AgentBuses buses;
  corv::testing::TempDir home;
  const auto devicesFolder = home / "hid";
  std::filesystem::create_directories(devicesFolder);
  agent::testing::ControlledReceiver receiver(devicesFolder, {"--model", "0:0x2B030:Made-up Nuvrel"});
  ASSERT_TRUE(receiver.ready());
  agent::testing::NotificationLog notes(buses.session.address());
  agent::testing::AgentProcess agent(home, buses.session.address(), buses.system.address(), "agent.log",
                                     devicesFolder.string());
  ASSERT_TRUE(notes.waitFor(agent::kNotificationDaemonLaunched)) << agent.log();
  ipc::DaemonAccessClient client(buses.session.address());
  ASSERT_TRUE(prefpane::testing::agentListsDevices(client, 1, agent::testing::kGuard)) << agent.log();
  const std::uint32_t unit = static_cast<std::uint32_t>(client.getDeviceInfoList().front().getInteger("unitId", 0));
  ASSERT_FALSE(client.getDeviceSettingsUnitId(kMouse, unit).contains("onBoardingHasRun"));

  testing::TourWindowOnRealAgent rig(buses.session.address(), home.path());
  WindowOnRealAgent& window = rig.window;
  auto logged = [&] { return rig.logged(); };
  ASSERT_TRUE(window.open()) << agent.log();
  prefpane::PrefsPane& pane = *window.pane;
  pane.resizeAnimation();
  auto turnUntil = [&](const std::function<bool()>& done) { return rig.turnUntil(done); };

  // The window opens on the mouse's page (its tile, where the selector shows first); the
  // page's first appearance opens the tour.
  if (auto* selector = dynamic_cast<prefpane::DeviceSelectorController*>(pane.currentViewController())) {
    prefpane::DeviceSelectorItemView* tile = nullptr;
    for (prefpane::DeviceSelectorItemView* t : selector->deviceCollectionView()->tiles())
      if (t->device()->modelId == kMouse) tile = t;
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
  }
  ASSERT_TRUE(turnUntil([&] { return pane.currentPageId() == kMouse; })) << agent.log();
  ASSERT_TRUE(turnUntil([&] { return shownTour(pane) && shownTour(pane)->isSheetBegun(); })) << agent.log();
  DeviceOnboardingViewController* tour = shownTour(pane);
  EXPECT_STREQ(tour->className(), "X_2B030OnboardingViewController");
  EXPECT_EQ(tour->deviceUnitId(), unit);
  ASSERT_TRUE(turnUntil([&] { return tour->firstRun(); })) << agent.log();
  EXPECT_TRUE(client.getDeviceSettingsUnitId(kMouse, unit).getBool("onBoardingHasRun"));
  client.setDeviceSettingsUnitIdSettings(kMouse, unit, plist::Dictionary{{"profilesEnabled", plist::Value(false)}});

  // Its close button ends it; the popup then switches the application profiles on.
  tour->closeButton()->click();
  ASSERT_TRUE(turnUntil([&] { return !shownTour(pane); }));
  EXPECT_TRUE(turnUntil([&] { return client.getDeviceSettingsUnitId(kMouse, unit).getBool("profilesEnabled", false); }))
      << logged();

  // The notices queued behind the tour are dismissed; the tour button opens it again:
  // nothing is written, the popup only refreshes.
  ASSERT_TRUE(turnUntil([&] {
    if (pane.modalQueue().isAnyModalNotificationShowing()) pane.modalQueue().cancelModal(0);
    return !pane.modalQueue().isAnyModalNotificationShowing() && pane.modalQueue().queuedCount() == 0;
  })) << logged();
  client.setDeviceSettingsUnitIdSettings(kMouse, unit, plist::Dictionary{{"profilesEnabled", plist::Value(false)}});
  prefpane::mousepages::MousePageTour::showClicked(*pane.currentViewController(), true);
  ASSERT_TRUE(turnUntil([&] { return shownTour(pane) && shownTour(pane)->isSheetBegun(); })) << logged();
  tour = shownTour(pane);
  ASSERT_TRUE(turnUntil([&] { return tour->onboardingState() == TourStateScanningApps; }));
  EXPECT_FALSE(tour->firstRun());
  tour->closeButton()->click();
  ASSERT_TRUE(turnUntil([&] { return !shownTour(pane); }));
  // The closing tour starts the popup's badge computation, whose end writes what the popup
  // switches on (through a call of its own the agent has answered); profiles stay off.
  ASSERT_TRUE(turnUntil([&] { return !pane.aspc() || pane.aspc()->pendingListComputations() == 0; })) << logged();
  EXPECT_FALSE(client.getDeviceSettingsUnitId(kMouse, unit).getBool("profilesEnabled", false));
}

}  // namespace
}  // namespace onboarder::tours
