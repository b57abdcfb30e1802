// The cross-computer tab of the settings window as a person meets it with a second computer:
// the two computers' agents of the travel mouse (TwoComputers.h), each in its network
// namespace; the window started from its desktop entry on A's X server with a window
// manager, on A's session bus. A click on the mouse's tile, on the cross-computer tab and on
// its enable button starts A's discovery, which finds B: the sheet ends on its result page,
// and both computers then keep a configuration with the two of them.

#include <gtest/gtest.h>

// Before Qt's headers: the simulator's headers use names Qt takes as keywords ("slots").
#include "Mac/Daemon/travex/tests/TwoComputers.h"

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {
namespace {

using agent::testing::configuredHosts;

class WindowWithCrossComputerPeer : public ::testing::Test, public agent::testing::TwoComputers {
 protected:
  // The widget of that name once it is shown, enabled, not covered and not under a shade.
  std::optional<ProbedWidget> clickable(const char* name) {
    std::optional<ProbedWidget> control;
    rig.probeUntil([&](const ProbedWindow& w) {
      control = w.named(name);
      return control && control->o["enabled"].toBool() && control->reachable() && !control->o["underShade"].toBool();
    });
    return control && control->o["enabled"].toBool() && control->reachable() ? control : std::nullopt;
  }

  DesktopWindowRig rig;
};

TEST_F(WindowWithCrossComputerPeer, EnableFindsTheOtherComputerAndTheSheetEndsOnItsResultPage) {
  if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(meetTheMouse());
  ASSERT_TRUE(rig.startDesktopFor(a->buses.session.address(), a->buses.system.address(), a->display.name()))
      << rig.failure();
  ASSERT_TRUE(rig.open()) << rig.failure();

  // The mouse's page (the window's only device: its first page, or its tile's), its
  // notices closed.
  std::optional<ProbedWidget> tile;
  ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
    tile = tileOf(w, "Sim Travel Mouse");
    return tile || w.named("tab2");
  })) << rig.windowLog() << a->log();
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  if (const auto shown = rig.probe(); shown && !shown->named("tab2") && (tile = tileOf(*shown, "Sim Travel Mouse")))
    rig.click(*tile);
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return w.named("tab2").has_value(); })) << rig.windowLog();
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();

  // Its cross-computer tab, and the enable button on the tab's landing page.
  auto tab = clickable("tab2");
  ASSERT_TRUE(tab) << rig.windowLog();
  rig.click(*tab);
  auto enable = clickable("travexEnableButton");
  ASSERT_TRUE(enable) << rig.windowLog();
  EXPECT_NE(configuredHosts(a->settings(unitId)), both) << "A does not know B before the discovery";
  rig.click(*enable);

  // The sheet searches, then shows its result: the other computer found, ready to use.
  std::optional<ProbedWidget> result;
  ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) {
    result = w.named("travexDiscoverySuccessBlurb");
    return result.has_value();
  })) << rig.windowLog() << a->log() << b->log();
  EXPECT_EQ(result->text().toStdString(), "Travex is set up.");
  const auto shown = rig.probe();
  ASSERT_TRUE(shown);
  EXPECT_FALSE(shown->named("travexDiscoveryFailurePair")) << "the failure page is not shown with the result";
  EXPECT_TRUE(QRect(QPoint(0, 0), shown->geometry().size()).contains(result->frame())) << result->describe();
  EXPECT_TRUE(agent::testing::eventually([&] { return configuredHosts(a->settings(unitId)) == both; }))
      << a->log() << b->log();
  EXPECT_TRUE(agent::testing::eventually([&] { return configuredHosts(b->settings(unitId)) == both; }))
      << a->log() << b->log();

  // Its OK closes the sheet.
  auto ok = clickable("travexDiscoverySuccessContinueButton");
  ASSERT_TRUE(ok) << rig.windowLog();
  rig.click(*ok);
  EXPECT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.named("travexDiscoverySuccessBlurb"); }))
      << rig.windowLog();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

}  // namespace
}  // namespace prefpane::testing
