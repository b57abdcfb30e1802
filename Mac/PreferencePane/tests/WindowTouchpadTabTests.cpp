// The touch keyboard's TOUCHPAD tab as a person meets it: the window from its desktop entry
// on a desktop with a window manager, against the agent with scripts/run's devices, the
// keyboard's page opened and the tab clicked. A hovered zone plays its scene in the page
// (the page's console, which the window logs, names each scene shown): with standard
// scrolling chosen in the scroll direction's list each zone's own scene, with natural
// scrolling the scrolling zones' natural twins; the agent stores each choice.

#include "Mac/PreferencePane/tests/WindowPageTabs.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kTouchKeyboard = 0x6B353;

class WindowTouchpadTab : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startOnSelector()) << rig.failure();
    for (const plist::Dictionary& d : rig.client->getDeviceInfoList())
      if (d.getInteger("productId") == kTouchKeyboard) unit = static_cast<std::uint32_t>(d.getInteger("unitId"));
    ASSERT_NE(unit, 0u) << "the agent does not list the touch keyboard";
  }

  // How often the page has shown `scene` so far.
  std::size_t timesShown(const std::string& scene) const {
    const std::string log = rig.windowLog();
    const std::string line = "gesture scene shown: " + scene + " ";
    std::size_t count = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    return count;
  }
  // Hovers the zone and waits for the page to show `scene` once more.
  bool hoverPlays(const QString& zone, const std::string& scene) {
    const auto page = rig.probeUntil([&](const ProbedWindow& w) { return w.named(zone).has_value(); });
    if (!page) {
      ADD_FAILURE() << "no zone " << zone.toStdString();
      return false;
    }
    const std::size_t before = timesShown(scene);
    rig.hover(*page->named(zone));
    const bool played = waitFor([&] { return timesShown(scene) > before; });
    const std::string log = rig.windowLog();
    EXPECT_TRUE(played) << "hovering " << zone.toStdString() << " does not show " << scene << "\n"
                        << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    return played;
  }

  // The scroll direction's list opened and its item `title` taken; once the agent stores
  // the choice, whether it did.
  bool chooseDirection(const QString& title) {
    const auto direction = rig.probeUntil([](const ProbedWindow& w) {
      const auto popup = w.named("scrollDirectionIndexOutlet");
      return popup && popup->reachable();
    });
    if (!direction || !rig.click(*direction->named("scrollDirectionIndexOutlet"))) {
      ADD_FAILURE() << "the scroll direction cannot be clicked";
      return false;
    }
    std::optional<ProbedWidget> item;
    waitFor([&] {
      if (!rig.probe()) return false;
      for (const ProbedWindow& w : rig.shownWindows())
        if (w.o["title"].toString() != kWindowTitle)
          for (const ProbedWidget& cell : w.find("MyButtonCell"))
            if (cell.text().trimmed() == title) item = cell;
      return item.has_value();
    });
    if (!item || !rig.click(*item)) {
      ADD_FAILURE() << "the scroll direction's list shows no " << title.toStdString();
      return false;
    }
    const bool natural = title == "Natural";
    const bool stored = waitFor([&] {
      return rig.client->getDeviceSettingsUnitId(kTouchKeyboard, unit).getBool("scrollDirectionNatural", !natural) == natural;
    });
    EXPECT_TRUE(stored) << "the agent does not store the scroll direction " << title.toStdString();
    return stored;
  }

  DesktopWindowRig rig;
  std::uint32_t unit = 0;
};

TEST_F(WindowTouchpadTab, TheHoveredZonePlaysItsSceneInThePlayer) {
  const auto page = openPage(rig, kTouchKeyboard);
  ASSERT_TRUE(page) << rig.windowLog();
  const auto tab = openTab(rig, *page, "TOUCHPAD");
  ASSERT_TRUE(tab && tab->named("scrollDirectionIndexOutlet")) << "the touchpad tab did not open\n" << rig.windowLog();
  const auto player = rig.probeUntil([](const ProbedWindow& w) { return w.named("gestureAnimations").has_value(); });
  ASSERT_TRUE(player) << "the tab shows no gesture player\n" << rig.windowLog();
  // It starts on the up-and-down scroll of the direction the agent has.
  const bool startsNatural = rig.client->getDeviceSettingsUnitId(kTouchKeyboard, unit).getBool("scrollDirectionNatural");
  const std::string first = startsNatural ? "GestureUpDownNatural" : "GestureUpDown";
  EXPECT_TRUE(waitFor([&] { return timesShown(first) > 0; })) << "the tab does not start on " << first << "\n"
                                                              << rig.windowLog();

  // With standard scrolling chosen in the scroll direction's list, each zone's own scene.
  ASSERT_TRUE(chooseDirection("Standard"));
  EXPECT_TRUE(hoverPlays("zone2", "GestureLeftRight"));
  EXPECT_TRUE(hoverPlays("zone1", "GestureUpDown"));
  EXPECT_TRUE(hoverPlays("zone4", "GestureTap"));
  EXPECT_TRUE(hoverPlays("zone3", "GestureUpDown"));

  // With natural scrolling, the scrolling zones play their natural twins.
  ASSERT_TRUE(chooseDirection("Natural"));
  EXPECT_TRUE(hoverPlays("zone2", "GestureLeftRightNatural"));
  EXPECT_TRUE(hoverPlays("zone1", "GestureUpDownNatural"));

  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

}  // namespace
}  // namespace prefpane::testing
