// The pages in a window made larger by its window manager, as a person goes from page to
// page: every page, laid out by hand at its own size, stays whole and centred in the grown
// page area, whichever page was shown before it.

#include "Mac/PreferencePane/tests/PagePlaces.h"
#include "Mac/PreferencePane/tests/WindowPageTabs.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;
constexpr std::uint32_t kKeyboard = 0x6B35B;

class WindowWalkLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startOnSelector()) << rig.failure();
  }

  // Back to the selector by the footer's "Your devices", then the device's page.
  std::optional<ProbedWindow> switchTo(std::uint32_t pid) {
    const auto now = rig.probe();
    if (!now) return std::nullopt;
    const auto back = now->named("addDeviceOutlet");
    if (back && back->text() == "YOUR DEVICES") {
      if (!rig.click(*back)) return std::nullopt;
      const std::string name = nameOf(rig.devices, pid);
      if (!rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, name).has_value(); })) return std::nullopt;
    }
    if (!openPage(rig, pid)) return std::nullopt;
    return settled();
  }

  // The window once its page has settled: the same report three times over.
  std::optional<ProbedWindow> settled() {
    std::optional<ProbedWindow> last;
    int same = 0;
    return rig.probeUntil([&](const ProbedWindow& w) {
      same = last && pagePlaces(*last) == pagePlaces(w) ? same + 1 : 0;
      last = w;
      return same >= 3;
    });
  }

  DesktopWindowRig rig;
};

TEST_F(WindowWalkLayout, MouseKeyboardMouseInAGrownWindowKeepEachPageCentred) {
  struct Visit {
    const char* page;
    std::uint32_t pid;
  };
  const Visit mouse{"mouse", kMouse}, keyboard{"keyboard", kKeyboard};

  // Each page's parts at the window's own size, the page area's size with them.
  std::map<std::string, std::map<QString, QRect>> placesBefore;
  QSize areaBefore;
  QRect windowBefore;
  for (const Visit& visit : {mouse, keyboard, mouse}) {
    SCOPED_TRACE(visit.page);
    const auto shown = switchTo(visit.pid);
    ASSERT_TRUE(shown && shown->named("myTargetView")) << rig.windowLog();
    EXPECT_EQ(layoutFaults(*shown), std::vector<std::string>{}) << joined(layoutFaults(*shown));
    if (!placesBefore.count(visit.page)) placesBefore[visit.page] = pagePlaces(*shown);
    EXPECT_EQ(unlikeMoves(placesBefore[visit.page], pagePlaces(*shown), {}), std::vector<std::string>{})
        << "the page moved at the window's own size";
    areaBefore = shown->named("myTargetView")->frame().size();
    windowBefore = shown->geometry();
  }
  ASSERT_FALSE(placesBefore["keyboard"].empty());
  ASSERT_TRUE(placesBefore["keyboard"].count("restoreDefaults")) << "no RESTORE DEFAULTS on the keyboard's page";

  const QSize wanted(windowBefore.width() + 160, windowBefore.height() + 80);
  rig.x->moveResize(rig.shownWindow(), windowBefore.x(), windowBefore.y(), wanted.width(), wanted.height());
  ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return w.geometry().size() == wanted; }))
      << "the window manager did not size the window";

  // The mouse's page shown as the window grows, then the keyboard's, then the mouse's again:
  // each page's named parts moved by half the growth, no more and no less.
  int step = 0;
  for (const Visit& visit : {mouse, keyboard, mouse}) {
    SCOPED_TRACE(std::string(visit.page) + " after the resize, visit " + std::to_string(++step));
    const auto shown = step == 1 ? settled() : switchTo(visit.pid);
    ASSERT_TRUE(shown && shown->named("myTargetView")) << rig.windowLog();
    EXPECT_EQ(layoutFaults(*shown), std::vector<std::string>{}) << joined(layoutFaults(*shown));
    const QSize grown = shown->named("myTargetView")->frame().size() - areaBefore;
    EXPECT_EQ(grown, QSize(160, 80)) << "the page area does not grow with the window";
    const QPoint centred(grown.width() / 2, grown.height() / 2);
    const auto moves = unlikeMoves(placesBefore[visit.page], pagePlaces(*shown), centred);
    EXPECT_EQ(moves, std::vector<std::string>{}) << "the page is not centred in the grown window:\n" << joined(moves);
    EXPECT_TRUE(rig.screenshot("window-grown-" + std::string(visit.page) + "-" + std::to_string(step))) << rig.failure();
  }
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

}  // namespace
}  // namespace prefpane::testing
