// A device tour's sheet closed before the tour's set-up came to it, as a person meets it: the
// window from its desktop entry on a desktop with a window manager, against the agent; a
// device's first visit brings its tour; the person closes the tour's sheet with its close
// button before the set-up has run. The window's test hook (CORV_BRIVEL_HOLD_TOUR_SETUP) holds
// the set-up until the sheet has gone and runs it on the next turn, which a busy window may do
// on its own: the set-up finds no sheet and touches nothing, and the window goes on (it
// answers, shows the device's page, and ends as it should when closed).

#include "Mac/PreferencePane/tests/WindowPageTabs.h"

namespace prefpane::testing {
namespace {

class WindowTourClosedEarly : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    rig.windowEnvironment.push_back("CORV_BRIVEL_HOLD_TOUR_SETUP=1");
    ASSERT_TRUE(rig.startOnSelector()) << rig.failure();
  }
  bool logged(const char* line) { return rig.windowLog().find(line) != std::string::npos; }

  DesktopWindowRig rig;
};

constexpr const char* kHeld = "-- the tour's set-up is held until its sheet has gone";
constexpr const char* kRuns = "-- the tour's sheet has gone: its held set-up runs";

// The mouse's guided tour, with its presentation.
TEST_F(WindowTourClosedEarly, ClosingTheMousesTourSheetBeforeItsSetUpLeavesTheWindowRunning) {
  constexpr std::uint32_t pid = 0x2B030;
  const std::string name = nameOf(rig.devices, pid);
  ASSERT_FALSE(name.empty());
  const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, name).has_value(); });
  ASSERT_TRUE(selector) << "no tile for " << name;
  ASSERT_TRUE(rig.click(*tileOf(*selector, name)));

  // The first visit's other notices (the receiver's) close with their buttons; the tour's
  // sheet comes up with its set-up held.
  std::optional<ProbedWidget> close;
  for (int round = 0; round < 8 && !close; ++round) {
    std::optional<ProbedWidget> notice;
    const auto now = rig.probeUntil([&](const ProbedWindow& w) {
      close = logged(kHeld) ? w.named("closeButton") : std::nullopt;
      notice = w.named("cancelButtonOutlet");
      if (!notice) notice = w.named("OkButtonOutlet");
      return (close && close->reachable()) || notice;
    });
    if (!now) break;
    if (close && close->reachable()) break;
    close.reset();
    if (notice) {
      rig.click(*notice);
      rig.probeUntil([&](const ProbedWindow& w) {
        return !w.named(notice->name()) || w.named(notice->name())->centre() != notice->centre();
      });
    }
  }
  ASSERT_TRUE(close) << "no tour sheet with its set-up held comes\n" << rig.windowLog();
  EXPECT_FALSE(logged(kRuns)) << "the set-up ran before the sheet was closed";

  ASSERT_TRUE(rig.click(*close));
  EXPECT_TRUE(waitFor([&] { return logged(kRuns) || !rig.window->running(); }))
      << "the held set-up does not run after the close\n" << rig.windowLog();
  // The window lives on: it answers with the device's page, no sheet left on it.
  const auto page = rig.probeUntil([&](const ProbedWindow& w) {
    const auto shown = w.named("deviceNameOutlet");
    return shown && shown->text().toStdString() == name && !w.named("closeButton");
  });
  EXPECT_TRUE(page) << "the window does not go on after the tour's sheet closed\n" << rig.windowLog();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

}  // namespace
}  // namespace prefpane::testing
