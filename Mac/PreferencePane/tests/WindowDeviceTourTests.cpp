// The device tours the build ships, as a person meets them: the window from its desktop
// entry; a device's first visit brings its tour's presentation over the window. The test
// reads the page it is on from the screen (the row of step dots at the page's top: one per
// page, the current one white), goes through every page with the page's main button, and
// reads what the tour does at its end: the mouse's tour goes on to the search for the
// applications it has settings for, the keyboard's closes.

#include <set>

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {
namespace {

struct Tour {
  std::uint32_t pid;
  int pages;
  bool endsInTheSearch;  // the device's guided tour goes on to the application search
};

const Tour kTours[] = {
    {0x2B030, 3, true},
    {0x6B35B, 3, false},
};

// The step dots as the page draws them: from 40,36 inside the page, 8 wide, 16 apart.
constexpr int kDotsLeft = 40, kDotsTop = 36, kDotSize = 8, kDotPitch = 16;

bool near(std::uint32_t pixel, std::uint32_t rgb) {
  const auto channel = [](std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
  for (int shift : {16, 8, 0})
    if (std::abs(channel(pixel, shift) - channel(rgb, shift)) > 24) return false;
  return true;
}

// The page the presentation shows and how many it has, read from its dots; {-1, 0} when
// none are drawn.
std::pair<int, int> stepShown(const WindowPicture& screen, QPoint pageOnScreen) {
  int current = -1, count = 0;
  for (int dot = 0; dot < 12; ++dot) {
    bool white = false, grey = false;
    for (int y = kDotsTop - 2; y < kDotsTop + kDotSize + 4; ++y)
      for (int x = kDotsLeft + dot * kDotPitch; x < kDotsLeft + dot * kDotPitch + kDotSize; ++x) {
        const int sx = pageOnScreen.x() + x, sy = pageOnScreen.y() + y;
        if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) continue;
        const std::uint32_t pixel = screen.pixels[static_cast<std::size_t>(sy * screen.width + sx)];
        white = white || near(pixel, 0xFFFFFF);
        grey = grey || near(pixel, 0x8A8C8E);
      }
    if (!white && !grey) break;
    if (white) current = dot;
    ++count;
  }
  return {current, count};
}

class WindowDeviceTour : public ::testing::TestWithParam<Tour> {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
  }
  DesktopWindowRig rig;
};

TEST_P(WindowDeviceTour, ADevicesFirstVisitShowsItsTourPageByPageToItsEnd) {
  const Tour& tour = GetParam();
  ASSERT_TRUE(rig.open()) << rig.failure();
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
  const std::string name = nameOf(rig.devices, tour.pid);
  const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, name).has_value(); });
  ASSERT_TRUE(selector) << "no tile for " << name;
  ASSERT_TRUE(rig.click(*tileOf(*selector, name)));
  // Notices of the first visit (the receiver's) close with their cancel buttons; the tour's
  // presentation stays.
  const auto presentationUp = [](const ProbedWindow& w) {
    const auto view = w.named(kPresentation);
    return view && view->visible().height() > 200;
  };
  std::optional<ProbedWindow> shown;
  for (int round = 0; round < 8 && !shown; ++round) {
    std::optional<ProbedWidget> notice;
    const auto now = rig.probeUntil([&](const ProbedWindow& w) {
      notice = w.named("cancelButtonOutlet");
      if (!notice) notice = w.named("OkButtonOutlet");
      return presentationUp(w) || notice;
    });
    if (!now) break;
    if (presentationUp(*now)) shown = now;
    else if (notice) {
      rig.click(*notice);
      rig.probeUntil([&](const ProbedWindow& w) { return !w.named(notice->name()) || w.named(notice->name())->centre() != notice->centre(); });
    }
  }
  if (!shown) {
    const auto last = rig.probe();
    const auto view = last ? last->named(kPresentation) : std::nullopt;
    FAIL() << "no tour comes" << (view ? "; its view: " + view->describe() : std::string()) << "\n" << rig.windowLog();
  }
  const ProbedWidget view = *shown->named(kPresentation);
  const QPoint origin = view.centre() - view.frame().center();
  const QPoint page = origin + view.frame().topLeft();
  const QPoint mainButton = DesktopWindowRig::presentationMainButton(view);
  EXPECT_TRUE(rig.screenshot("device-tour-" + std::to_string(tour.pid) + "-first-page"));

  for (int step = 0; step < tour.pages; ++step) {
    SCOPED_TRACE("page " + std::to_string(step + 1));
    std::pair<int, int> seen;
    EXPECT_TRUE(waitFor([&] { return (seen = stepShown(rig.settledScreen(), page)) == std::make_pair(step, tour.pages); }))
        << "the page shows step " << seen.first + 1 << " of " << seen.second;
    ASSERT_TRUE(rig.click(mainButton));
  }
  // The last page's button ends the presentation.
  EXPECT_TRUE(rig.probeUntil([](const ProbedWindow& w) { return !w.named(kPresentation); }))
      << "the presentation stays after its last page\n" << rig.windowLog();
  if (tour.endsInTheSearch) {
    // The search's end, whatever it found.
    EXPECT_TRUE(waitFor([&] {
      const std::string log = rig.windowLog();
      return log.find("We found ") != std::string::npos ||
             log.find("All apps already have an existing profile.") != std::string::npos;
    }))
        << "the tour does not go on to the application search\n" << rig.windowLog();
  }
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(ShippedTours, WindowDeviceTour, ::testing::ValuesIn(kTours),
                         [](const ::testing::TestParamInfo<Tour>& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "Model%X", info.param.pid);
                           return std::string(name);
                         });

}  // namespace
}  // namespace prefpane::testing
