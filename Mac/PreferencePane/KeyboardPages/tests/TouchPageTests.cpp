// The touchpad and touch-mouse pages over the fake agent: the whole dictionary in its key
// order at every change, the read rules, the gesture interlocks, one-finger drag going
// with tap to click through one global write, and the chapter each hover zone plays.

#include <gtest/gtest.h>

#include <QCursor>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Mac/PreferencePane/KeyboardPages/TouchVideoPage.h"
#include "Mac/PreferencePane/KeyboardPages/tests/CataloguePageOnFakeAgent.h"

namespace prefpane::testing {
namespace {

using keyboardpages::TouchVideoPage;

// What the agent gives a new touchpad.
const plist::Dictionary kTouchpadDefaults{
    {"tapToClick", true},        {"secondaryClick", true},  {"secondaryClickValue", 0},    {"lookUp", false},
    {"threeFingerDrag", false},  {"trackingSpeed", 33},      {"scrollDirectionNatural", true}, {"zoomInOrOut", true},
    {"smartZoom", true},         {"rotate", true},           {"scrollingSpeed", 29},       {"swipeBetweenPages", true},
    {"swipeBetweenPagesValue", 1}, {"swipeBetweenApps", true}, {"swipeBetweenAppsValue", 2}, {"missionControl", true},
    {"missionControlValue", 0},  {"appExpose", true},        {"appExposeValue", 0},        {"launchpad", true},
    {"showDesktop", true},       {"showNotifications", true}};

// What the agent gives a new touch mouse.
const plist::Dictionary kTouchMouseDefaults{
    {"scrollDirectionNatural", true}, {"secondaryClick", true},  {"secondaryClickValue", 5}, {"middleClick", true},
    {"trackingSpeed", 33},            {"scrollingSpeed", 14},    {"swipeBetweenPages", true}, {"swipeBetweenPagesValue", 0},
    {"swipeBetweenApps", true},       {"swipeBetweenAppsValue", 1}, {"smartZoom", true},     {"missionControl", true},
    {"appExpose", false},             {"launchpad", false},      {"lookUp", false},           {"smartZoomValue", 0},
    {"missionControlValue", 3},       {"appExposeValue", 4},     {"launchpadValue", 3},       {"lookupValue", 4}};

// One fixture serves both devices: the product id given to open selects the touchpad (0xB00C) or
// the touch mouse (0xB00D), and with it the page's table of outlets and written keys. The tests
// name controls by outlet and choices by item number, counted from 0.
class TouchPages : public CataloguePageOnFakeAgent {
 protected:
  TouchVideoPage* open(std::uint32_t pid, const plist::Dictionary& settings) {
    page = openOn<TouchVideoPage>({pid, 5}, settings);
    // Forgets the calls made while opening, so that the tests count only what their own steps
    // send.
    if (page) clearAgentCalls();
    return page;
  }
  int item(const char* outlet) { return static_cast<int>(page->choice(outlet)->selectedIndex()); }
  // The user picks an item, as the popup's list does.
  void pick(const char* outlet, int item) {
    CorvanePopupButtonView* popup = page->choice(outlet);
    ASSERT_NE(popup, nullptr) << outlet;
    // Selecting the item changes only the popup; choiceChanged is what tells the page, which then
    // applies the interlocks and writes.
    popup->selectItemAtIndex(item);
    page->choiceChanged(popup);
  }
  // The tab counts from 1 and the tag is the zone's number on that tab. A chapter of -1 means that
  // there is nothing to play for the tag.
  struct ChapterCase {
    int tab, tag;
    plist::Dictionary stored;
    std::int64_t chapter;
  };
  // Each zone's chapter on its tab with the settings stored.
  void expectChapters(const std::vector<ChapterCase>& cases) {
    for (const ChapterCase& c : cases) {
      // Replaces the page's settings as a whole, so nothing is left over from the case before and
      // a key that isn't listed counts as absent.
      page->setAllPreferencesForProfilePath(c.stored, "");
      // Qt counts tabs from 0, the cases from 1.
      page->tabViewOutlet->setCurrentIndex(c.tab - 1);
      EXPECT_EQ(page->videoChapterFromTag(c.tag), c.chapter) << "tab " << c.tab << " tag " << c.tag;
    }
  }
  // Gives an empty dictionary if nothing was written. Checks for a false flag therefore pass true
  // as the default, so that a missing key fails instead of looking like false.
  plist::Dictionary lastWrite() {
    const auto writes = settingsWrites();
    return writes.empty() ? plist::Dictionary() : writes.back();
  }
  std::vector<plist::Dictionary> globalWrites() {
    std::vector<plist::Dictionary> writes;
    for (const auto& call : calls("setDeviceSettingsUnitIdSettings"))
      if (call.arguments.at(0).asInt64() == 0xFFFF)
        if (const plist::Dictionary* d = call.arguments.at(2).asDict()) writes.push_back(*d);
    return writes;
  }
  TouchVideoPage* page = nullptr;
};

TEST_F(TouchPages, TheTouchpadShowsTheAgentsDefaultsAndWritesItsTwentyThreeKeysInOrder) {
  ASSERT_NE(open(0xB00C, kTouchpadDefaults), nullptr);
  EXPECT_EQ(page->slider("pointerSpeedOutlet")->value(), 33);
  EXPECT_EQ(page->slider("scrollingSpeedOutlet")->value(), 29);
  // Items don't follow the flag's value: natural scrolling on is item 1, while look-up off is item
  // 2 and three-finger drag off is item 1.
  EXPECT_EQ(item("scrollDirectionIndexOutlet"), 1);
  EXPECT_EQ(item("lookupIndexOutlet"), 2);
  EXPECT_EQ(item("threeFingerDragIndexOutlet"), 1);
  EXPECT_TRUE(settingsWrites().empty()) << "filling writes nothing";
  pick("rotateIndexOutlet", 1);
  const std::vector<plist::Dictionary> writes = settingsWrites();
  ASSERT_EQ(writes.size(), 1u);
  // The order of the keys is checked here against the page's table; the comparison with the
  // expected dictionary below is about the values.
  EXPECT_EQ(writes[0].keys(), std::vector<std::string>(page->table().writtenKeys.begin(), page->table().writtenKeys.end()));
  plist::Dictionary expected = kTouchpadDefaults;
  expected.set("rotate", false);
  // The agent's defaults hold 22 keys and have no lookupValue. The page writes it as well, with 0
  // while look-up is off, which makes the 23.
  expected.set("lookupValue", 0);
  EXPECT_EQ(writes[0], expected);
}

TEST_F(TouchPages, TheTouchpadReadsEachStoredPairByItsRules) {
  ASSERT_NE(open(0xB00C, kTouchpadDefaults), nullptr);
  // The flag goes before the value: secondaryClick false with value 2 shows item 3, which is off,
  // and true with the same value shows item 2. A value without an item of its own, such as 7 for
  // the swipe between pages, falls back to item 0, as does a missing one. Absent flags read as
  // off, and a flag stored as the integer 1 counts as on.
  struct Case {
    plist::Dictionary stored;
    const char* outlet;
    int item;
  } cases[] = {
      {{{"secondaryClick", false}, {"secondaryClickValue", 2}}, "secondaryClickIndexOutlet", 3},
      {{{"secondaryClick", true}, {"secondaryClickValue", 2}}, "secondaryClickIndexOutlet", 2},
      {{{"secondaryClick", true}, {"secondaryClickValue", 3}}, "secondaryClickIndexOutlet", 0},
      {{{"lookUp", true}, {"lookupValue", 1}}, "lookupIndexOutlet", 1},
      {{{"lookUp", true}}, "lookupIndexOutlet", 0},
      {{{"swipeBetweenPages", true}, {"swipeBetweenPagesValue", 4}}, "swipePagesIndexOutlet", 2},
      {{{"swipeBetweenPages", true}, {"swipeBetweenPagesValue", 7}}, "swipePagesIndexOutlet", 0},
      {{{"swipeBetweenApps", true}, {"swipeBetweenAppsValue", 3}}, "swipeScreensIndexOutlet", 1},
      {{{"missionControl", 1}, {"missionControlValue", 1}}, "missionControlIndexOutlet", 1},
      {{}, "tapToClickIndexOutlet", 1},
      {{}, "notificationCenterIndexOutlet", 1},
  };
  for (const Case& c : cases) {
    page->setAllPreferencesForProfilePath(c.stored, "");
    EXPECT_EQ(item(c.outlet), c.item) << c.outlet;
  }
}

TEST_F(TouchPages, TapToClickOffDropsOneFingerDragInOneGlobalWriteAndRetitlesSecondaryClick) {
  ASSERT_NE(open(0xB00C, kTouchpadDefaults), nullptr);
  // Item 1 is off. The global write carries just the one key, unlike a device write, which holds
  // the whole dictionary.
  pick("tapToClickIndexOutlet", 1);
  EXPECT_EQ(globalWrites(), (std::vector<plist::Dictionary>{{{"touchpadOneFingerDrag", false}}}));
  EXPECT_EQ(page->choice("secondaryClickIndexOutlet")->titleOfSelectedItem(), "Click with 2 fingers");
  // The two-finger item has two stored values: 0 while tap to click is on and 3 while it is off.
  // The selection stays at item 0; its title and its value change.
  EXPECT_EQ(lastWrite().getInteger("secondaryClickValue", -1), 3);
  pick("secondaryClickIndexOutlet", 3);
  EXPECT_FALSE(lastWrite().getBool("secondaryClick", true));
  // Switching the secondary click off clears only the flag; the value stays at 3.
  EXPECT_EQ(lastWrite().getInteger("secondaryClickValue", -1), 3);

  clearAgentCalls();
  // The two-finger item is selected again first, so that turning tap to click on has a value to
  // take from 3 back to 0.
  pick("secondaryClickIndexOutlet", 0);
  pick("tapToClickIndexOutlet", 0);
  EXPECT_TRUE(globalWrites().empty()) << "turning it on leaves the global settings";
  EXPECT_EQ(page->choice("secondaryClickIndexOutlet")->titleOfSelectedItem(), "Tap or click with 2 fingers");
  EXPECT_EQ(lastWrite().getInteger("secondaryClickValue", -1), 0);

  // One-finger drag turned on in the More Settings sheet brings tap to click back.
  pick("tapToClickIndexOutlet", 1);
  clearAgentCalls();
  // Only the change to true has a consequence for this page; false must not cause a write.
  page->globalSettingsChanged(plist::Dictionary{{"touchpadOneFingerDrag", false}});
  EXPECT_TRUE(settingsWrites().empty());
  page->globalSettingsChanged(plist::Dictionary{{"touchpadOneFingerDrag", true}, {"touchpadScrolling", true}});
  EXPECT_EQ(item("tapToClickIndexOutlet"), 0);
  EXPECT_TRUE(lastWrite().getBool("tapToClick"));
}

TEST_F(TouchPages, ThreeFingerDragAndTheThreeFingerSwipesExcludeOneAnother) {
  plist::Dictionary stored = kTouchpadDefaults;
  stored.set("swipeBetweenPagesValue", 4);  // two or three fingers
  ASSERT_NE(open(0xB00C, stored), nullptr);
  // Item 0 turns the drag on. Every swipe that would use three fingers moves to another item: the
  // swipe between pages from item 2 to 0, the one between applications from item 0 to 1.
  pick("threeFingerDragIndexOutlet", 0);
  EXPECT_EQ(item("missionControlIndexOutlet"), 1);
  EXPECT_EQ(item("appExposeIndexOutlet"), 1);
  EXPECT_EQ(item("swipePagesIndexOutlet"), 0);
  EXPECT_EQ(item("swipeScreensIndexOutlet"), 1);
  ASSERT_EQ(settingsWrites().size(), 1u) << "one write for the change and its consequences";
  // The move shows in the stored values too: missionControlValue goes from 0 to 1 and
  // swipeBetweenAppsValue from 2 to 3.
  EXPECT_EQ(lastWrite().getInteger("missionControlValue"), 1);
  EXPECT_EQ(lastWrite().getInteger("swipeBetweenAppsValue"), 3);

  // The interlock also works the other way: choosing a three-finger swipe turns the drag off, and
  // App Exposé follows Mission Control to the same item.
  pick("missionControlIndexOutlet", 0);
  EXPECT_EQ(item("appExposeIndexOutlet"), 0) << "both on the same finger count";
  EXPECT_EQ(item("threeFingerDragIndexOutlet"), 1);

  pick("threeFingerDragIndexOutlet", 0);
  pick("swipePagesIndexOutlet", 1);
  EXPECT_EQ(item("threeFingerDragIndexOutlet"), 1);
  // The two horizontal swipes can't both use three fingers either, so the later choice wins and
  // the swipe between pages goes back to item 0.
  pick("swipeScreensIndexOutlet", 0);
  EXPECT_EQ(item("swipePagesIndexOutlet"), 0);

  // With full-screen applications off, they stay off; a disabled swipe between pages
  // stores value 1.
  pick("swipeScreensIndexOutlet", 2);
  pick("swipePagesIndexOutlet", 3);
  // The drag moves only gestures that are on; both swipes were switched off just before and must
  // not be brought back by it.
  pick("threeFingerDragIndexOutlet", 0);
  EXPECT_EQ(item("swipeScreensIndexOutlet"), 2);
  EXPECT_FALSE(lastWrite().getBool("swipeBetweenPages", true));
  EXPECT_EQ(lastWrite().getInteger("swipeBetweenPagesValue"), 1);
}

TEST_F(TouchPages, EachTouchpadZonePlaysTheChapterOfItsGesture) {
  ASSERT_NE(open(0xB00C, kTouchpadDefaults), nullptr);
  // The same zone plays different chapters depending on the settings. For tab 3, tag 1 with value
  // 1, natural scrolling gives 20 and its absence 21; value 4 gives 24. A gesture that is off
  // still has a chapter, such as 5 for the secondary click, while tag 5 on tab 1 and tag 8 on tab
  // 3 have none.
  expectChapters({
      {1, 1, {{"tapToClick", true}}, 1},
      {1, 1, {}, 3},
      {1, 2, {{"secondaryClick", true}, {"secondaryClickValue", 2}, {"tapToClick", true}}, 9},
      {1, 2, {{"secondaryClick", false}}, 5},
      {1, 3, {}, 39},
      {1, 3, {{"lookUp", true}, {"lookupValue", 1}}, 10},
      {1, 5, {}, -1},
      {2, 1, {{"scrollDirectionNatural", true}}, 13},
      {2, 4, {}, 19},
      {3, 1, {{"scrollDirectionNatural", true}, {"swipeBetweenPages", true}, {"swipeBetweenPagesValue", 1}}, 20},
      {3, 1, {{"swipeBetweenPages", true}, {"swipeBetweenPagesValue", 1}}, 21},
      {3, 1, {{"swipeBetweenPages", true}, {"swipeBetweenPagesValue", 4}}, 24},
      {3, 2, {{"swipeBetweenApps", true}, {"swipeBetweenAppsValue", 3}}, 28},
      {3, 4, {{"appExpose", true}, {"appExposeValue", 1}}, 32},
      {3, 7, {}, 35},
      {3, 8, {}, -1},
  });
}

TEST_F(TouchPages, TheTouchMouseShowsItsDefaultsAndWritesItsTwentyKeysInOrder) {
  ASSERT_NE(open(0xB00D, kTouchMouseDefaults), nullptr);
  EXPECT_EQ(item("smartZoomIndexOutlet"), 0);
  EXPECT_EQ(item("missionControlIndexOutlet"), 1);
  // appExpose, launchpad and lookUp are false in the defaults, so they show item 3, off, although
  // values of 4, 3 and 4 are stored with them.
  EXPECT_EQ(item("appExposeIndexOutlet"), 3);
  EXPECT_EQ(item("launchpadIndexOutlet"), 3);
  EXPECT_EQ(item("lookupIndexOutlet"), 3);
  EXPECT_EQ(item("swipePagesIndexOutlet"), 0);
  EXPECT_EQ(item("middleClickIndexOutlet"), 0);
  EXPECT_EQ(page->slider("scrollingSpeedOutlet")->value(), 14);
  // Item 0 is kept as value 1, which the defaults already hold, so this choice changes no value of
  // its own. The write still carries all twenty keys, and the differences from the defaults come
  // only from the disabled gestures.
  pick("swipeScreensIndexOutlet", 0);
  const std::vector<plist::Dictionary> writes = settingsWrites();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].keys(), std::vector<std::string>(page->table().writtenKeys.begin(), page->table().writtenKeys.end()));
  plist::Dictionary expected = kTouchMouseDefaults;
  // Disabled gestures store their off values.
  expected.set("appExposeValue", 2);
  expected.set("launchpadValue", 1);
  expected.set("lookupValue", 2);
  EXPECT_EQ(writes[0], expected);
}

TEST_F(TouchPages, TheTouchMousesGesturesShareNoDoubleTapAndNoLowerClickWithMiddleClick) {
  ASSERT_NE(open(0xB00D, kTouchMouseDefaults), nullptr);
  // A double tap can serve only one of these gestures. The one chosen last keeps it, and the other
  // goes to item 3, off, instead of moving to another gesture.
  pick("launchpadIndexOutlet", 1);
  EXPECT_EQ(item("missionControlIndexOutlet"), 3);
  pick("missionControlIndexOutlet", 1);
  EXPECT_EQ(item("launchpadIndexOutlet"), 3);
  pick("smartZoomIndexOutlet", 3);
  EXPECT_EQ(item("missionControlIndexOutlet"), 1) << "off changes nothing else";

  // The lower click passes from one to the next: look-up takes it from middle click, App Exposé
  // takes it from look-up, and middle click takes it back at the end.
  pick("lookupIndexOutlet", 2);
  EXPECT_EQ(item("middleClickIndexOutlet"), 1);
  pick("appExposeIndexOutlet", 2);
  EXPECT_EQ(item("lookupIndexOutlet"), 3);
  pick("middleClickIndexOutlet", 0);
  EXPECT_EQ(item("appExposeIndexOutlet"), 3) << "middle click takes the lower click back";
  EXPECT_FALSE(lastWrite().getBool("appExpose", true));
  // Being switched off by an interlock stores the same off value, 2, as being off from the start.
  EXPECT_EQ(lastWrite().getInteger("appExposeValue"), 2);

  // The two swipes move in step: pages on item 1 puts applications on item 1, and applications on
  // item 0 brings pages back to item 0.
  pick("swipePagesIndexOutlet", 1);
  EXPECT_EQ(item("swipeScreensIndexOutlet"), 1);
  pick("swipeScreensIndexOutlet", 0);
  EXPECT_EQ(item("swipePagesIndexOutlet"), 0);
}

TEST_F(TouchPages, EachTouchMouseZonePlaysTheChapterOfItsGesture) {
  ASSERT_NE(open(0xB00D, kTouchMouseDefaults), nullptr);
  // Tabs, tags and chapters are numbered separately for this device. Chapter 0 is a real one here,
  // which is why a zone without a chapter gives -1.
  expectChapters({
      {1, 1, {{"scrollDirectionNatural", true}}, 0},
      {1, 2, {{"secondaryClick", true}, {"secondaryClickValue", 4}}, 3},
      {2, 1, {{"swipeBetweenPages", true}, {"swipeBetweenPagesValue", 3}}, 10},
      {2, 2, {{"scrollDirectionNatural", true}}, 11},
      {2, 3, {}, 13},
      {2, 4, {{"missionControl", true}, {"missionControlValue", 5}}, 18},
      {2, 7, {{"lookUp", true}, {"lookupValue", 3}}, 26},
      {1, 4, {}, -1},
  });
}

TEST_F(TouchPages, AnOpenedPopupMakesTheZoneUnderThePointerTheActiveOne) {
  ASSERT_NE(open(0xB00C, kTouchpadDefaults), nullptr);
  page->tabViewOutlet->setCurrentIndex(0);
  auto* first = page->view()->findChild<corv::ImageViewHover*>("zone1");
  auto* third = page->view()->findChild<corv::ImageViewHover*>("zone3");
  ASSERT_TRUE(first && third);
  // Another zone is made active beforehand, so that the test sees the change from one to the other
  // and not just a first activation.
  first->setActive(true);
  // QCursor works in screen coordinates, so the centre of the zone has to be mapped out of the
  // widget.
  const QPoint over = third->mapToGlobal(third->rect().center());
  QCursor::setPos(over);
  if (QCursor::pos() != over) GTEST_SKIP() << "this platform plugin cannot place the pointer";
  CorvanePopupButtonView* popup = page->choice("tapToClickIndexOutlet");
  ASSERT_NE(popup, nullptr);
  popup->click();
  ASSERT_NE(popup->popupView(), nullptr) << "the item list is open";
  // The third zone becomes active because the pointer is over it, whichever popup was opened.
  EXPECT_TRUE(third->isActive());
  EXPECT_FALSE(first->isActive());
  popup->click();
  EXPECT_EQ(popup->popupView(), nullptr);
}

TEST_F(TouchPages, WithoutItsMovieThePageShowsTheDownloadViewAndAsksForThePackage) {
  // Doesn't use open, which would clear the call record and with it the package request that the
  // page sends while it is being shown.
  addAgentDevice({0xB00C, 5}, kTouchpadDefaults);
  openWindowOverAgent();
  page = switchTo<TouchVideoPage>(0xB00C);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->downloadViewOutlet->isHidden());
  EXPECT_TRUE(page->player->isHidden());
  EXPECT_FALSE(calls("checkPackageUpdateForDeviceIdForExtendedModelId").empty());
}

// The page's movie plays on the player the window hands its pages.
TEST_F(TouchPages, TheMoviePlaysOnTheWindowsPlayer) {
  ASSERT_NE(open(0xB00C, kTouchpadDefaults), nullptr);
  const std::optional<std::filesystem::path> movie = page->moviePath();
  ASSERT_TRUE(movie.has_value());
  // An ofstream creates the file but not its folders.
  std::filesystem::create_directories(movie->parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // page looks for it. Its content doesn't matter to the logging player.
  std::ofstream(*movie) << "movie";
  // Leaves only what loadMovieIfNecessary does, which must be exactly one load.
  playerLog.clear();
  ASSERT_TRUE(page->loadMovieIfNecessary());
  EXPECT_EQ(playerLog, std::vector<std::string>{"load"});
  EXPECT_TRUE(page->player->loaded()) << "the window's player says it can play";
}

}  // namespace
}  // namespace prefpane::testing
