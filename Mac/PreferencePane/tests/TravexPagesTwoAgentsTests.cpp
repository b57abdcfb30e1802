// The cross-computer tab of the settings window against two computers' agents
// (TwoComputers.h), the window on A's session bus with the tests' mouse page: the enable
// button starts discovery on A's agent, the discovery sheet goes from searching to success
// once B is found, and B's tile dragged above A's in the arrangement editor is stored as a
// "top" bridge of A and a "bottom" bridge of B, which both agents' configurations then hold.

#include <gtest/gtest.h>

// Before Qt's headers: the simulator's headers use names Qt takes as keywords ("slots").
#include "Mac/Daemon/travex/tests/TwoComputers.h"

#include <QCoreApplication>
#include <QTest>

#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/Pages/Travex/DSheetViewController.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TestPageViews.h"
#include "Mac/PreferencePane/tests/TestTravexMousePage.h"
#include "Mac/PreferencePane/tests/TravexArrangementRig.h"
#include "Mac/PreferencePane/tests/WindowOnRealAgent.h"

namespace prefpane::testing {
namespace {

using agent::testing::configuredHosts;
using agent::testing::eventually;
using agent::testing::kCrossComputerModel;

// The bridges of the entry of host `hostId` in a stored configuration, as "edge:target".
std::string storedBridgesOf(const plist::Dictionary& settings, const std::string& hostId) {
  const plist::Dictionary* configuration = settings.getDict("travexSettings");
  const plist::Array* hosts = configuration ? configuration->getArray("hostsinfos") : nullptr;
  std::string out;
  for (const auto& host : hosts ? *hosts : plist::Array{}) {
    const plist::Dictionary* entry = host.asDict();
    const plist::Array* bridges = entry ? entry->getArray("bridges") : nullptr;
    if (!bridges || entry->getString("host_id") != hostId) continue;
    for (const auto& bridge : *bridges)
      if (const plist::Dictionary* b = bridge.asDict())
        out += (out.empty() ? "" : " ") + b->getString("edge") + ":" + std::to_string(b->getInteger("target_host_index"));
  }
  return out;
}

std::int64_t hostIndexOf(const plist::Dictionary& settings, const std::string& hostId) {
  const plist::Dictionary* configuration = settings.getDict("travexSettings");
  const plist::Array* hosts = configuration ? configuration->getArray("hostsinfos") : nullptr;
  for (const auto& host : hosts ? *hosts : plist::Array{})
    if (const plist::Dictionary* entry = host.asDict(); entry && entry->getString("host_id") == hostId)
      return entry->getInteger("host_index");
  return -1;
}

class TravexPagesOnTwoAgents : public ::testing::Test, public agent::testing::TwoComputers {
 protected:
  void SetUp() override { start(); }

  // Whether `condition` comes to hold while the window's loop, events and animations run.
  bool windowEventually(const std::function<bool()>& condition) {
    return eventually(condition, [this] {
      driver.advanceBy(10);
      while (window->loop.runOnce() > 0) {
      }
      std::this_thread::yield();
    });
  }

  // A's settings window, showing the mouse's page.
  void openWindowOnA() {
    std::filesystem::create_directories(a->home / "window");
    window = std::make_unique<WindowOnRealAgent>(a->buses.session.address(), a->home / "window");
    window->pages.registerViewControllerForPid(travexMouse, kCrossComputerModel);
    // The pages reach the agent through the window's link.
    ASSERT_TRUE(window->open()) << a->log();
    PrefsPane& pane = *window->pane;
    ASSERT_TRUE(windowEventually([&] { return pane.findDeviceByPid(kCrossComputerModel) != nullptr; })) << a->log();
    pane.setActiveDevice(pane.findDeviceByPid(kCrossComputerModel));
    pane.changeViewController(kCrossComputerModel);
    ASSERT_TRUE(windowEventually([&] { return pane.currentPageId() == kCrossComputerModel; })) << a->log();
    page = dynamic_cast<TestTravexMousePage*>(pane.currentViewController());
    ASSERT_NE(page, nullptr);
    page->view()->resize(kTestPageWidth, kTestPageHeight);
    page->view()->show();
    ASSERT_NE(page->travexController(), nullptr);
  }

  // Presses B's tile in its middle, moves it in steps until its middle stands one tile
  // height above A's, and lets go.
  void dragTileAbove(PHostView* dragged, PHostView* below) {
    QPoint pointer = dragged->geometry().center();
    const QPoint target = below->geometry().center() - QPoint(0, below->height());
    ArrangementRig::send(dragged, QEvent::MouseButtonPress, pointer, Qt::LeftButton);
    constexpr int kSteps = 8;
    const QPoint from = pointer;
    for (int step = 1; step <= kSteps; ++step) {
      pointer = from + (target - from) * step / kSteps;
      ArrangementRig::send(dragged, QEvent::MouseMove, pointer, Qt::LeftButton);
      driver.advanceBy(40);
    }
    ArrangementRig::send(dragged, QEvent::MouseButtonRelease, pointer, Qt::NoButton);
  }

  void TearDown() override {
    page = nullptr;
    window.reset();
  }

  FixedPageClass travexMouse{{"TestTravexMousePage", {kCrossComputerModel}, {3}, 1, {}, testTravexMousePages()}};
  SteppedAnimationDriver driver;
  std::unique_ptr<WindowOnRealAgent> window;
  TestTravexMousePage* page = nullptr;
};

TEST_F(TravexPagesOnTwoAgents, EnablingOnAFindsBAndBDraggedAboveAIsStoredOnBoth) {
  ASSERT_NO_FATAL_FAILURE(meetTheMouse());
  ASSERT_NO_FATAL_FAILURE(openWindowOnA());
  PViewController& tab = *page->travexController();

  // The enable button: the page sends A's agent "travexCommand" 1, and the agent reports
  // discovery running.
  QTest::mouseClick(tab.enableTravexButton(), Qt::LeftButton);
  const auto discoveryRunning = [&] {
    for (const ipc::Notification& n : a->notes->seen()) {
      const plist::Dictionary* data = n.userInfo.getDict("data");
      if (n.name == agent::kNotificationDeviceNotification && n.userInfo.getInteger("notificationType") == 7 &&
          n.userInfo.getInteger("unitId") == unitId && data && data->getString("travexDiscovery") == "running")
        return true;
    }
    return false;
  };
  ASSERT_TRUE(windowEventually(discoveryRunning)) << a->log();

  // The sheet comes up searching and ends on its success pane once B has been found.
  int firstPane = -1;
  ASSERT_TRUE(windowEventually([&] {
    const DSheetViewController* sheet = page->discoverySheetViewController();
    if (sheet && firstPane < 0) firstPane = sheet->pane();
    return sheet && sheet->state() == DSheetViewController::kTravexSetUpReadyToUse;
  })) << a->log() << b->log();
  EXPECT_EQ(firstPane, DSheetViewController::kSearchingPane);
  DSheetViewController* sheet = page->discoverySheetViewController();
  EXPECT_EQ(sheet->pane(), DSheetViewController::kSuccessPane);
  ASSERT_TRUE(eventually([&] { return configuredHosts(a->settings(unitId)) == both; })) << a->log() << b->log();
  ASSERT_TRUE(eventually([&] { return configuredHosts(b->settings(unitId)) == both; })) << a->log() << b->log();
  QTest::mouseClick(sheet->travexDiscoverySuccessContinueButton, Qt::LeftButton);
  ASSERT_TRUE(windowEventually([&] { return page->discoverySheetViewController() == nullptr; }));

  // The editor shows both computers once the page has read the configuration of the two.
  const std::int64_t indexOfA = hostIndexOf(a->settings(unitId), idOfA);
  const std::int64_t indexOfB = hostIndexOf(a->settings(unitId), idOfB);
  ASSERT_NE(indexOfA, indexOfB);
  QBUIMonitorConfigurationView& editor = *tab.monitorConfigurationView;
  const auto tileOf = [&](std::int64_t index) -> PHostView* {
    QBTravexConfiguration* shown = editor.travexConfiguration();
    if (!shown) return nullptr;
    for (const auto& host : shown->hosts())
      if (host->hostIndex() == index && host->configured()) return editor.viewFromHost(host.get());
    return nullptr;
  };
  ASSERT_TRUE(windowEventually([&] { return tileOf(indexOfA) && tileOf(indexOfB); })) << a->log();
  driver.settle(400);

  const std::string top = "top:" + std::to_string(indexOfB), bottom = "bottom:" + std::to_string(indexOfA);
  ASSERT_NE(storedBridgesOf(a->settings(unitId), idOfA), top) << "B is not above A before the drag";
  dragTileAbove(tileOf(indexOfB), tileOf(indexOfA));
  for (agent::testing::Computer* computer : {a.get(), b.get()}) {
    EXPECT_TRUE(windowEventually([&] {
      const plist::Dictionary settings = computer->settings(unitId);
      return storedBridgesOf(settings, idOfA) == top && storedBridgesOf(settings, idOfB) == bottom;
    })) << storedBridgesOf(computer->settings(unitId), idOfA) << " / "
        << storedBridgesOf(computer->settings(unitId), idOfB) << "\n"
        << a->log() << b->log();
  }
}

}  // namespace
}  // namespace prefpane::testing
