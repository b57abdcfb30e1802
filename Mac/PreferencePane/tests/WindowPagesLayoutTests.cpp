// The pages of the devices scripts/run pairs, as a person meets them in the window started
// from its desktop entry on a desktop with a window manager, against the agent: the touch
// keyboard's TOUCHPAD tab shows its gesture player beside its rows and no caption under its
// control, its CHANNELS tab's picture lies off the channel rows; the mouse 0x2B030, whose
// cross-computer control the agent does not carry, offers no cross-computer tab. Geometry is read through
// the window's layout probe, the tabs chosen by clicks; every tab of the touch keyboard
// opens from every other.

#include "Mac/PreferencePane/tests/WindowPageTabs.h"

namespace prefpane::testing {
namespace {

class WindowPagesLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startOnSelector()) << rig.failure();
  }
  std::optional<ProbedWindow> openPage(std::uint32_t pid) { return prefpane::testing::openPage(rig, pid); }
  std::optional<ProbedWindow> openTab(const ProbedWindow& page, const QString& title) {
    return prefpane::testing::openTab(rig, page, title);
  }

  DesktopWindowRig rig;
};

// What covers a shown widget of the page's content (below the tab buttons, above the
// footer): another widget at its centre that is neither it nor inside it, or a shown
// widget of `others` whose frame meets it.
std::vector<std::string> coveredParts(const ProbedWindow& page, const std::vector<QString>& names,
                                      const std::vector<QString>& others) {
  std::vector<std::string> faults;
  for (const ProbedWidget& w : page.widgets()) {
    const QRect f = w.frame();
    if (w.visible().isEmpty() || f.y() < 60 || f.bottom() > 440) continue;
    const bool named = std::find(names.begin(), names.end(), w.name()) != names.end() ||
                       (names.empty() && (w.className() == "QLabel" || w.o["button"].toBool() || w.o["slider"].toBool()));
    if (!named || w.name() == "sideDeviceImage") continue;
    if (w.at().startsWith("QLabel:sideDeviceImage")) faults.push_back("the picture covers " + w.describe());
    for (const QString& other : others)
      if (const auto o = page.named(other); o && o->frame().intersects(f))
        faults.push_back(other.toStdString() + " meets " + w.describe());
  }
  return faults;
}

TEST_F(WindowPagesLayout, TheTouchKeyboardsTabsShowTheirContentUncovered) {
  const auto page = openPage(0x6B353);
  ASSERT_TRUE(page) << rig.windowLog();

  // The channels tab: the rows are uncovered.
  const auto channels = openTab(*page, "CHANNELS");
  ASSERT_TRUE(channels);
  ASSERT_TRUE(channels->named("hoplineRow1Outlet")) << "the channels tab did not open";
  const std::vector<QString> rows{"hoplineRow1Outlet", "hoplineRow2Outlet", "hoplineRow3Outlet"};
  EXPECT_EQ(coveredParts(*channels, rows, {"sideDeviceImage"}), std::vector<std::string>{})
      << joined(coveredParts(*channels, rows, {"sideDeviceImage"}));

  // Back on the keys, the picture shows again.
  const auto keysAgain = openTab(*rig.probe(), "KEYS");
  ASSERT_TRUE(keysAgain);
  EXPECT_TRUE(keysAgain->named("sideDeviceImage")) << "the keys' picture is gone";

  // The touchpad tab: its captions, choices and slider are what a click there meets; no
  // caption meets a choice; no empty player shows.
  const auto touchpad = openTab(*rig.probe(), "TOUCHPAD");
  ASSERT_TRUE(touchpad);
  ASSERT_TRUE(touchpad->named("scrollDirectionIndexOutlet")) << "the touchpad tab did not open";
  EXPECT_EQ(coveredParts(*touchpad, {}, {"sideDeviceImage"}), std::vector<std::string>{})
      << joined(coveredParts(*touchpad, {}, {"sideDeviceImage"}));
  for (const ProbedWidget& caption : touchpad->find("QLabel"))
    for (const char* choice : {"scrollDirectionIndexOutlet", "horizontalScrollingIndexOutlet",
                               "verticalScrollingIndexOutlet", "tapToClickIndexOutlet", "pointerSpeedOutlet"})
      if (const auto c = touchpad->named(choice); c && caption.name().isEmpty()) {
        EXPECT_FALSE(c->frame().intersects(caption.frame())) << caption.describe() << " under " << c->describe();
      }
  // The player, with the animations the window ships, lies beside the rows. The key picture
  // and the channel lights faded out for this tab may lie under it: they are not seen.
  const auto player = touchpad->named("gestureAnimations");
  EXPECT_TRUE(player) << "the tab shows no gesture player";
  if (player)
    for (const ProbedWidget& part : touchpad->widgets())
      if (part.seen() && (part.className() == "QLabel" || part.o["button"].toBool() || part.o["slider"].toBool()) &&
          !part.name().startsWith("tab")) {
        EXPECT_FALSE(player->frame().intersects(part.frame())) << "the player meets " << part.describe();
      }

  // Back on the keys, the picture shows again.
  const auto keys = openTab(*rig.probe(), "KEYS");
  ASSERT_TRUE(keys);
  EXPECT_TRUE(keys->named("sideDeviceImage")) << "the keys' picture is gone";
}

// The agent keeps no cross-computer configuration of the mouse 0x2B030 (it has no
// cross-computer control of it): its page offers no cross-computer tab, whose discovery
// nobody would answer; its other tabs are there.
// Every tab of the touch keyboard's page from every other: the button of the next tab is
// what a click on it meets, and after the click the tab's content shows.
TEST_F(WindowPagesLayout, TheTouchKeyboardsTabsOpenFromEachOther) {
  const auto page = openPage(0x6B353);
  ASSERT_TRUE(page) << rig.windowLog();
  struct Tab {
    QString title;
    QString content;
  };
  const std::vector<Tab> tabs{{"KEYS", "sideDeviceImage"},
                              {"TOUCHPAD", "scrollDirectionIndexOutlet"},
                              {"CHANNELS", "hoplineRow1Outlet"}};
  // KEYS, TOUCHPAD, CHANNELS, KEYS, CHANNELS, TOUCHPAD, KEYS: each tab reached from both others.
  const std::vector<std::size_t> walk{1, 2, 0, 2, 1, 0};
  std::size_t from = 0;
  for (const std::size_t to : walk) {
    SCOPED_TRACE((tabs[from].title + " -> " + tabs[to].title).toStdString());
    const ProbedWindow before = *rig.probe();
    const auto button = withText(before, tabs[to].title);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->reachable()) << "covered by " << button->at().toStdString() << ": " << button->describe();
    const auto after = openTab(before, tabs[to].title);
    ASSERT_TRUE(after);
    // The tab still fading out leaves the window's widgets as they were: its content is
    // waited for, not read at once.
    const auto content = [&](const ProbedWindow& w) { return w.named(tabs[to].content).has_value(); };
    EXPECT_TRUE(content(*after) || rig.probeUntil(content))
        << tabs[to].content.toStdString() << " does not show\n" << rig.windowLog();
    from = to;
  }
}

TEST_F(WindowPagesLayout, AMouseTheAgentHasNoCrossComputerControlOfOffersNoSuchTab) {
  const auto page = openPage(0x2B030);
  ASSERT_TRUE(page) << rig.windowLog();
  std::int64_t unit = -1;
  for (const auto& device : rig.client->getDeviceInfoList())
    if (device.getInteger("productId") == 0x2B030) unit = device.getInteger("unitId");
  ASSERT_GE(unit, 0);
  EXPECT_EQ(rig.client->getDeviceSettingsUnitId(0x2B030, static_cast<std::uint32_t>(unit)).get("travexSettings"), nullptr)
      << "the agent keeps a cross-computer configuration of the mouse";
  EXPECT_TRUE(withText(*page, "BUTTONS"));
  EXPECT_FALSE(page->named("tab2")) << page->named("tab2")->describe();
  EXPECT_FALSE(page->named("dividerBeforeTravexButton"));
}

}  // namespace
}  // namespace prefpane::testing
