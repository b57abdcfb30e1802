// The touch keyboard's TOUCHPAD tab as a person meets it: the window from its desktop entry
// on a desktop with a window manager, against the agent with scripts/run's devices, the
// keyboard's page opened and the tab clicked. Its gesture player draws the shipped
// animations (its part of the screen is not one dark colour, also when the tab is shown
// again after another one), and a hovered zone plays its
// scene in the page (the page's console, which the window logs, names each scene shown):
// with standard scrolling chosen in the scroll direction's list each zone's own scene, with
// natural scrolling the scrolling zones' natural twins; the agent stores each choice.

#include "Mac/PreferencePane/tests/DrawnTexts.h"
#include "Mac/PreferencePane/tests/WindowPageTabs.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kTouchKeyboard = 0x6B353;

// What the player's part of the screen holds: how many colours, and how many of its pixels
// are light (every channel above 0x60: a drawing's strokes and fingers, never the page).
struct PlayerPixels {
  std::size_t colours = 0;
  std::size_t light = 0;
  std::size_t all = 0;
};
PlayerPixels pixelsIn(const WindowPicture& screen, QRect box) {
  box &= QRect(0, 0, screen.width, screen.height);
  PlayerPixels seen;
  seen.colours = distinctColoursIn(screen, box);
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const std::uint32_t p = screen.pixels[static_cast<std::size_t>(y * screen.width + x)];
      ++seen.all;
      if (((p >> 16) & 0xFF) > 0x60 && ((p >> 8) & 0xFF) > 0x60 && (p & 0xFF) > 0x60) ++seen.light;
    }
  return seen;
}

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

  // Waits for the player's part of the screen to be drawn (many colours, some light), saves
  // the screen as last read for review (the player plays on: it never stays the same), and
  // on failure says what the part held and which widgets lie in the player.
  void expectDrawn(QRect box, const std::string& shot) {
    PlayerPixels seen;
    WindowPicture screen;
    const bool drawn = waitFor([&] {
      screen = rig.x->grabScreen();
      seen = pixelsIn(screen, box);
      return seen.colours > 8 && seen.light * 100 > seen.all;
    });
    saveScreenPart(screen, rig.shownWindows(), shot);
    if (drawn) return;
    std::string inside;
    if (rig.probe())
      for (const ProbedWindow& w : rig.shownWindows())
        for (const ProbedWidget& part : w.widgets())
          if (part.o["ancestors"].toString().contains("gestureAnimations")) inside += "  " + part.describe() + "\n";
    const std::string log = rig.windowLog();
    ADD_FAILURE() << "the player's " << box.width() << "x" << box.height() << " pixels hold " << seen.colours
                  << " colours, " << seen.light << " of " << seen.all << " light; inside it:\n"
                  << inside << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  }

  DesktopWindowRig rig;
  std::uint32_t unit = 0;
};

TEST_F(WindowTouchpadTab, TheHoveredZonePlaysItsSceneDrawnInThePlayer) {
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

  // The player's part of the screen: drawn, not one dark colour.
  const QRect box = player->named("gestureAnimations")->visible().translated(player->geometry().topLeft());
  expectDrawn(box, "touchpad-tab-player");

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
  const PlayerPixels natural = pixelsIn(rig.x->grabScreen(), box);
  EXPECT_GT(natural.light * 100, natural.all) << "the natural scene draws nothing light";

  // Back on the tab after another one, the player is drawn again.
  const auto shown = rig.probe();
  ASSERT_TRUE(shown) << "the window is not probed";
  const auto keys = openTab(rig, *shown, "KEYS");
  ASSERT_TRUE(keys) << "the keys tab did not open";
  ASSERT_TRUE(openTab(rig, *keys, "TOUCHPAD")) << "the touchpad tab did not open again";
  expectDrawn(box, "touchpad-tab-player-again");

  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

}  // namespace
}  // namespace prefpane::testing
