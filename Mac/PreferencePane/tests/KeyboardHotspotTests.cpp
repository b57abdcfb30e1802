// The keyboard page base with hotspots: hover tips (the 57-character cut, the placement
// rules), the assignment popup beside a key, the F-keys checkbox in the whole dictionary,
// a restore leaving two keys out, settings changes from the fake agent read again, and
// the Fn hotspots of a linked-pair keyboard with their choice panel.

#include <gtest/gtest.h>

#include <QTest>

#include <deque>

#include "Mac/CorvUIControls/tests/PointerEvents.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/tests/AssignmentPopupRows.h"
#include "Mac/PreferencePane/Assignment/FnKeyboardChooseViewController.h"
#include "Mac/PreferencePane/tests/PageGrabs.h"
#include "Mac/PreferencePane/tests/KeyboardPageOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TestKeyboardPage.h"

namespace prefpane::testing {
namespace {

// Pages for the linked-pair mice the Fn tests list.
FixedPageClass colvetMouseClass{{"TestMousePage", {0x6B015, 0x6B01B, 0x6B019, 0x6B01A}, {3}, 1, {}, {}}};

TEST(KeyboardHoverTip, LongTextsAreCutAt57CharactersNeverInsideASurrogatePair) {
  // QString counts UTF-16 units, so a cut at a fixed count can fall between the two halves of this
  // character.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
  // The limit counts units. 55 letters and the emoji make 57 and stay whole. 56 letters and the
  // emoji make 58, and a cut at 57 would keep half of the emoji, so only the 56 letters remain. 55
  // letters, the emoji and "dd" make 59, and there the cut at 57 falls just behind the emoji,
  // which stays.
  struct Case {
    QString text;
    QString shown;
  } cases[] = {
      {QString(57, 'a'), QString(57, 'a')},
      {QString(58, 'a'), QString(57, 'a') + "..."},
      {QString(120, 'b'), QString(57, 'b') + "..."},
      {QString(55, 'c') + emoji, QString(55, 'c') + emoji},
      {QString(56, 'c') + emoji, QString(56, 'c') + "..."},
      {QString(56, 'c') + emoji + "d", QString(56, 'c') + "..."},
      {QString(55, 'c') + emoji + "dd", QString(55, 'c') + emoji + "..."},
      {QString(), QString()},
  };
  for (const Case& c : cases) {
    const QString shown = KeyboardWithHotspotsBaseController::hoverTipText(c.text);
    EXPECT_EQ(shown, c.shown) << c.text.toStdString();
    // Looks at the last unit before the dots: in a text of 60 units ending in "..." that is index
    // 56. An empty text has no such unit, so it is let through before the index is used.
    EXPECT_TRUE(shown.isEmpty() || !shown.at(shown.size() - 1 - (shown.endsWith("...") ? 3 : 0)).isHighSurrogate());
  }
}

class KeyboardHotspots : public KeyboardPageOnFakeAgent<TestKeyboardHotspotPage> {
 protected:
  // The four mice share one page class. They are registered up front so that a mouse chosen in the
  // Fn panel has a page to go to.
  void SetUp() override {
    for (std::uint32_t mouse : {0x6B015u, 0x6B01Bu, 0x6B019u, 0x6B01Au}) pages.registerViewControllerForPid(colvetMouseClass, mouse);
    KeyboardPageOnFakeAgent::SetUp();
  }
  // Key 4 (control 0xa4) runs Forward and offers the middle button too.
  plist::Dictionary initialSettings() const override {
    // get returns a pointer into the dictionary, so the entry is added in place. The keys of
    // "assignments" are the task numbers in hexadecimal: 0x3d is 61, the current and default one,
    // and 0x3a is 58, the middle button.
    plist::Dictionary settings = KeyboardPageOnFakeAgent::initialSettings();
    plist::Value* controls = settings.get("controlIDPreferences");
    controls->set("0xa4", plist::Value::dict({{"currentAssignment", 61},
                                              {"assignments", plist::Value::dict({
                                                  {"0x3d", plist::Value::dict({{"default", true}})},
                                                  {"0x3a", plist::Value::dict({{"recommendedPriority", 1}})}})}}));
    return settings;
  }
  // Keeps clicks a second apart on the page's clock, clicks at a point inside the key, and then
  // runs what the click left for the next turn. A caller can look for the popup directly
  // afterwards.
  void clickKey(int i) {
    clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(page->keys.at(i), Qt::LeftButton, {}, QPoint(20, 15));
    driver.advanceBy(0);
  }
};

TEST_F(KeyboardHotspots, TheHoverTipSitsByTheKeyWithinThePage) {
  // Keys 0, 2 and 5 stand for the three horizontal rules, and a hoverTipPos of 2 asks for the tip
  // below the key instead of above it.
  struct Case {
    int key;
    double hoverTipPos;
    const char* rule;
  } cases[] = {{0, 0, "left edge"}, {0, 2, "left edge, below"}, {2, 0, "middle"},
               {2, 2, "middle, below"}, {5, 0, "right edge"}, {5, 2, "right edge, below"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    CorvaneBezierPathHotspotView* key = page->keys[c.key];
    key->hoverTipPos = c.hoverTipPos;
    page->populateHoverTipWithStringForHotSpot(QString(12, 'W'), key);
    const QRect tip = page->hoverTipView->geometry();
    // The rules reckon with the tip's width less 16. Whether a tip is near an edge is judged with
    // the whole of w on either side of the key's centre, although a centred tip reaches only half
    // of it.
    const double w = tip.width() - 16.0;
    const double centre = key->x() + key->width() * 0.5;
    const bool below = c.hoverTipPos == 2;
    EXPECT_EQ(tip.height(), 30);
    if (c.key == 0) {
      // This and the two ASSERTs in the other branches check that the key really falls under the
      // rule being tested. If the test page's layout changes, the test stops here instead of
      // measuring the wrong rule.
      ASSERT_LT(centre - w, 0);
      EXPECT_EQ(tip.x(), 15 + (below ? 30 : 0)) << "the place it was built at";
    } else if (c.key == 2) {
      ASSERT_LE(centre + w, kTestPageWidth);
      // The allowance of 1 is for rounding: the rule works in fractions, the widget sits on whole
      // pixels.
      EXPECT_NEAR(tip.x(), centre - w * 0.5 - 10 + (below ? 60 : 0), 1.0);
    } else {
      // The part of centre + w that passes the page's right edge is taken off the position. With
      // 40 too many, the tip starts 50 left of centre - w/2 when above the key, and 20 left of it
      // when below.
      const double excess = centre + w - kTestPageWidth;
      ASSERT_GT(excess, 0);
      EXPECT_NEAR(tip.x(), centre - w * 0.5 - excess - 10 + (below ? 30 : 0), 1.0);
    }
    // The placement rules count upwards from the page's bottom and Qt counts downwards from its
    // top, so both positions are turned over before they are compared.
    const int keyBottomUp = kTestPageHeight - key->y() - key->height();
    const int tipBottomUp = kTestPageHeight - tip.y() - tip.height();
    // Below, the tip's lower edge is 65 under the key's; with a height of 30 that leaves a gap of
    // 35 between them. Above, the place does not depend on the key at all: 460 - 17 - 30 gives 413
    // for all three.
    if (below) {
      EXPECT_EQ(tipBottomUp, keyBottomUp - 65);
    } else {
      // The picture's top (bottom-up 460) less the model's 17, the tip's height and the
      // tab view's bottom (0).
      EXPECT_EQ(tipBottomUp, kTestPageHeight - 60 - 17 - 30);
    }
  }
  EXPECT_DOUBLE_EQ(page->hoverTipViewDeltaY, 17) << "0x6B34C's entry in place of -17";
}

TEST_F(KeyboardHotspots, PointingAtAKeyShowsItsAssignmentAndAnOpenPopupKeepsOtherKeysQuiet) {
  // The tip appears and goes on the turn after the pointer event, hence the advance by 0 after
  // each.
  sendEnter(page->keys[1], {20, 15});
  driver.advanceBy(0);
  EXPECT_FALSE(page->hoverTipView->isHidden());
  EXPECT_EQ(page->hoverTip->text().toStdString(), "Calculator");
  sendLeave(page->keys[1]);
  driver.advanceBy(0);
  EXPECT_TRUE(page->hoverTipView->isHidden());

  clickKey(1);
  ASSERT_NE(popup(), nullptr);
  EXPECT_EQ(popup()->controlId(), assignment::AssignmentPopupViewController::ControlId(0xA1));
  EXPECT_EQ(page->currentHotSpot, page->keys[1]);
  EXPECT_TRUE(page->uiIsDisabled());
  // The handlers are called directly, since the page is disabled while the popup is open. Entering
  // another key switches its hovering off, and leaving must switch it on again, or the key would
  // stay dead after the popup has closed.
  page->hotspotEntered(page->keys[3]);
  EXPECT_FALSE(page->keys[3]->hoverable());
  EXPECT_TRUE(page->hoverTipView->isHidden());
  page->hotspotExited(page->keys[3]);
  EXPECT_TRUE(page->keys[3]->hoverable());
}

TEST_F(KeyboardHotspots, ThePopupOpensBesideTheKeyAndItsChoiceIsWrittenWhole) {
  // Two keys from each half of the page, one of them near the edge and one near the middle.
  struct Case {
    int key;
    const char* side;
  } cases[] = {{0, "right of a key in the left half"}, {2, "right, kept 11 points from the edge"},
               {3, "left of a key in the right half"}, {5, "left"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    clickKey(c.key);
    ASSERT_NE(popup(), nullptr);
    const QRect key = page->keys[c.key]->geometry();
    const int width = popup()->preferredViewSize().width();
    const int x = popup()->view()->x();
    // Up to x 450 the popup starts 12 behind the key's right edge but keeps 11 free at the page's
    // right. Beyond that it ends 36 before the key and starts no further left than 11: a key at
    // 600 and a popup 300 wide give 600 - 36 - 300 = 264.
    if (key.x() <= 450) {
      EXPECT_EQ(x, std::min(key.x() + key.width() + 12, kTestPageWidth - width - 11));
    } else {
      EXPECT_EQ(x, std::max(key.x() - 36 - width, 11));
    }
    // Over the keys and the picture, in the view that holds them, 16 below the first tab's top.
    QWidget* surface = page->keys[c.key]->parentWidget();
    ASSERT_EQ(popup()->view()->parentWidget(), surface);
    // Qt draws siblings in the order of the children, so the last child lies on top of the keys
    // and the picture.
    EXPECT_EQ(surface->children().last(), popup()->view());
    QWidget* tab = page->tabViewOutlet->widget(0);
    // The popup's parent and the tab are different widgets, so the tab's top goes through global
    // coordinates to be comparable with the popup's y.
    EXPECT_EQ(popup()->view()->y(), surface->mapFromGlobal(tab->mapToGlobal(QPoint(0, 0))).y() + 16);
    // Closes the popup before the next key is tried; the page must be enabled again by then for
    // that click to work.
    QTest::keyClick(popup()->view(), Qt::Key_Escape);
    driver.settle(300);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_FALSE(page->uiIsDisabled());
    EXPECT_TRUE(page->keys[c.key]->hoverable()) << "reset";
  }

  clickKey(4);
  ASSERT_NE(popup(), nullptr);
  driver.settle();
  // The current task comes first, followed by the offered one, as initialSettings gave them for
  // control 0xa4.
  EXPECT_EQ(listedTasks(popup()), (std::vector<std::int64_t>{61, 58}));
  QWidget* middle = rowOfTask(popup(), 58);
  ASSERT_NE(middle, nullptr);
  clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(middle, Qt::LeftButton, {}, QPoint(6, middle->height() / 2));
  driver.advanceBy(0);
  const plist::Dictionary written = lastWrite();
  ASSERT_NE(written.getDict("controlIDPreferences"), nullptr) << plist::Value(written).describe();
  // Only 0xa4 was changed, from 61 to 58. The assignment of 0xa1 and the two switches were not
  // touched, so finding them here shows that the rest of the settings is written along with the
  // choice.
  EXPECT_EQ(written.getDict("controlIDPreferences")->getDict("0xa4")->getInteger("currentAssignment"), 58);
  EXPECT_EQ(written.getDict("controlIDPreferences")->getDict("0xa1")->getInteger("currentAssignment"), 10);
  EXPECT_FALSE(written.getBool("useFKeysAsStandard", true));
  EXPECT_TRUE(written.getBool("enableBacklight")) << "the whole dictionary";
}

TEST_F(KeyboardHotspots, AnFKeysChangeFromTheAgentIsReadAndTheNextChangeWritesIt) {
  // Changes only the agent's store; the page learns of it through the notification that follows.
  // The count of reads is taken before that, so the wait below ends with a read made because of
  // it.
  seed(plist::Dictionary{{"useFKeysAsStandard", true}});
  const int before = page->reads;
  agent->postDeviceNotification(plist::Dictionary{{"notificationType", 7},
                                                  {"productId", plist::Value(0x6B34Cu)},
                                                  {"unitId", plist::Value(unit)},
                                                  {"extendedModelId", plist::Value(1u)},
                                                  {"data", plist::Value::dict({{"useFKeysAsStandard", true}})}});
  ASSERT_TRUE(turnUntil([&] { return page->reads > before; }));
  EXPECT_TRUE(page->fKeys->isChecked());
  // Another checkbox is clicked on purpose: its write carries the whole dictionary, and a page
  // still holding the old F-keys value would put it back.
  page->capsOsd->click();
  EXPECT_TRUE(lastWrite().getBool("useFKeysAsStandard")) << "the agent's value, not the page's old one";

  // The same notification type, but its data speaks only of discovery. That no read happens cannot
  // be waited for, so the test waits until the log shows the notification was handled and then
  // compares the count.
  const int after = page->reads;
  agent->postDeviceNotification(plist::Dictionary{{"notificationType", 7},
                                                  {"productId", plist::Value(0x6B34Cu)},
                                                  {"unitId", plist::Value(unit)},
                                                  {"data", plist::Value::dict({{"travexDiscovery", "running"},
                                                                               {"travexDiscoveredHostsCount", 0}})}});
  const size_t seen = log.countOf("PrefsPane::daemonNotification");
  ASSERT_TRUE(turnUntil([&] { return log.countOf("PrefsPane::daemonNotification") > seen; }));
  EXPECT_EQ(page->reads, after) << "a discovery report reads nothing";
}

TEST_F(KeyboardHotspots, ARestoreLeavesTheFKeysAndBacklightOut) {
  // With a profile path set, the restore goes through the agent call that takes an application
  // path, the one looked up below.
  page->currentConfiguredProfilePath = "/usr/bin/gimp";
  page->restoreDefaultSettings();
  syncWithAgent();
  const auto writes = agent->recordedCalls("setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup");
  ASSERT_EQ(writes.size(), 1u);
  const plist::Dictionary* defaults = writes[0].arguments.at(2).asDict();
  ASSERT_NE(defaults, nullptr);
  // Checked before the two missing keys, because an empty dictionary would pass those checks as
  // well.
  EXPECT_TRUE(defaults->contains("controlIDPreferences")) << plist::Value(*defaults).describe();
  EXPECT_FALSE(defaults->contains("useFKeysAsStandard"));
  EXPECT_FALSE(defaults->contains("enableBacklight"));
}

TEST_F(KeyboardHotspots, KeysShowOnTheFirstTabOnly) {
  page->clickOnButtonRow(1);
  driver.settle();
  // Keys are hidden in two ways, by leaving the first tab and by the whole page sliding away. The
  // second takes effect at once, so no settling is needed there, and the page returns with its
  // keys because the first tab was the selected one.
  for (auto* key : page->keys) EXPECT_TRUE(key->isHidden());
  page->clickOnButtonRow(0);
  driver.settle();
  for (auto* key : page->keys) EXPECT_FALSE(key->isHidden());
  page->viewDidSlideOffScreen();
  for (auto* key : page->keys) EXPECT_TRUE(key->isHidden());
  page->viewWillSlideOnScreenFromController(nullptr);
  for (auto* key : page->keys) EXPECT_FALSE(key->isHidden());
}

TEST_F(KeyboardHotspots, AGrabShowsAKeysHoverTip) {
  // The tip shows only while the pointer is on the key, so no leave event may come before the
  // grab.
  sendEnter(page->keys[1], {20, 15});
  driver.advanceBy(0);
  ASSERT_FALSE(page->hoverTipView->isHidden());
  EXPECT_GT(savePageGrab(page->view(), "keyboard-hover-tip"), 1u);
}

// A linked-pair keyboard; linked-pair mice come and go through the agent's notifications.
class ColvetKeyboardHotspots : public KeyboardHotspots {
 protected:
  // Set in the constructor because SetUp runs after it and already needs the product number.
  ColvetKeyboardHotspots() { keyboardPid = 0x6B33B; }
  // The agent must know the device before the notification announces it. The pane collects
  // arrivals for a while before adding them, so the delay has to pass before the mouse is in its
  // list.
  void arrive(std::uint32_t pid, const std::string& name) {
    mice.push_back(fakeMouse(pid, name));
    addDevice(mice.back());
    tell(arrival(1, pid));
    loop.advance(PrefsPane::kCoalescedAddDelay);
  }
  // The device goes from the agent first, then the notification of type 2 follows. Unlike an
  // arrival this needs no delay to pass. The entry in mice is kept.
  void leave(std::uint32_t pid) {
    for (auto& mouse : mice)
      if (mouse.model == pid) agent->onLoop([&] { agent->rig().api->removeDevice(mouse); });
    tell(arrival(2, pid));
  }
  static plist::Dictionary arrival(std::int64_t type, std::uint32_t pid) {
    // Type 1 is an arrival and 2 a departure. The unit is derived from the product, so that mice
    // of different products differ in it too: 0x6B015 gives 0x1A31B015.
    return plist::Dictionary{{"notificationType", type},          {"productId", plist::Value(pid)},
                             {"unitId", plist::Value(0x1A2B0000 + pid)}, {"extendedModelId", plist::Value(1u)},
                             {"velmoraSupport", false}};
  }
  void tell(const plist::Dictionary& info) {
    // The count is taken before posting, so the wait ends only when this very notification has
    // been handled. A failed ASSERT leaves just this helper, not the test that called it.
    const size_t seen = log.countOf("PrefsPane::daemonNotification");
    agent->postDeviceNotification(info);
    ASSERT_TRUE(turnUntil([&] { return log.countOf("PrefsPane::daemonNotification") > seen; }));
  }
  // True only when both Fn keys can be seen; they are meant to come and go together.
  bool fnShown() const { return !page->FnLeftHotspotOutlet->isHidden() && !page->FnRightHotspotOutlet->isHidden(); }
  // Acts as a switch: it opens the panel when it is closed and closes it when it is open.
  void clickFn() {
    clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(page->FnRightHotspotOutlet, Qt::LeftButton, {}, QPoint(25, 15));
    driver.advanceBy(0);
  }
  // Null while no panel is open. Tests ask for it anew after each step because a closed panel must
  // not be used through an old pointer.
  FnKeyboardChooseViewController* panel() const { return page->keyboardChooseViewController(); }
  // A deque leaves its elements where they are when it grows at the end, which a vector does not
  // promise.
  std::deque<agent::testing::FakeDeviceObject> mice;
};

TEST_F(ColvetKeyboardHotspots, FnKeysShowOnTheFirstTabWhileALinkedPairMouseIsListed) {
  EXPECT_FALSE(fnShown()) << "no linked-pair mouse yet";
  arrive(0x6B015, "Linked Mouse");
  // Separates the causes: if the mouse never reached the pane's list, the test stops here and does
  // not blame the Fn keys.
  ASSERT_NE(pane->findDeviceByPid(0x6B015), nullptr);
  EXPECT_TRUE(fnShown());
  page->clickOnButtonRow(1);
  driver.settle();
  EXPECT_FALSE(fnShown()) << "hidden leaving the first tab";
  page->clickOnButtonRow(0);
  driver.settle();
  EXPECT_TRUE(fnShown());
  page->viewDidSlideOffScreen();
  EXPECT_FALSE(fnShown());
  page->viewWillSlideOnScreenFromController(nullptr);
  EXPECT_TRUE(fnShown());
  // The first tab is selected and the page is on screen at this point, so the departure is the
  // only reason left for the keys to hide.
  leave(0x6B015);
  EXPECT_FALSE(fnShown()) << "the mouse left the list";
}

// The counterpart of the test above, with the same mouse but the other keyboard. This fixture has
// no arrive(), so its steps are done by hand.
TEST_F(KeyboardHotspots, FnKeysStayHiddenOnAKeyboardOutsideTheLinkedPairs) {
  agent::testing::FakeDeviceObject mouse = fakeMouse(0x6B015, "Linked Mouse");
  addDevice(mouse);
  agent->postDeviceNotification(plist::Dictionary{{"notificationType", 1}, {"productId", plist::Value(0x6B015u)},
                                                  {"unitId", plist::Value(0x1A2B0000u + 0x6B015u)},
                                                  {"extendedModelId", plist::Value(1u)}, {"velmoraSupport", false}});
  // The delay counts from the moment the pane has queued the arrival, so the test waits for that
  // before advancing the loop.
  ASSERT_TRUE(turnUntil([&] { return !pane->coalescedListOfDevicesToAdd().empty(); }));
  loop.advance(PrefsPane::kCoalescedAddDelay);
  // Makes sure a linked-pair mouse is really there; otherwise the keys would be hidden for want of
  // a mouse and the test would prove nothing about the keyboard.
  ASSERT_TRUE(pane->isColvetMousePaired());
  EXPECT_TRUE(page->FnLeftHotspotOutlet->isHidden());
  EXPECT_TRUE(page->FnRightHotspotOutlet->isHidden());
}

TEST_F(ColvetKeyboardHotspots, AnFnClickOpensThePanelWithTheLinkedPairMiceAndEscapeClosesIt) {
  arrive(0x6B015, "Linked Mouse");
  sendEnter(page->FnRightHotspotOutlet, {25, 15});
  driver.advanceBy(0);
  EXPECT_TRUE(page->hoverTipView->isHidden()) << "an Fn key has no hover tip";
  clickFn();
  ASSERT_NE(panel(), nullptr);
  EXPECT_EQ(panel()->nibName(), "FnKeyboardChoosePanel");
  ASSERT_EQ(panel()->mouseButtons().size(), 1u);
  EXPECT_EQ(panel()->mouseButtons()[0]->text().toStdString(), "Linked Mouse");
  // The entry for adding a mouse is offered only when no linked-pair mouse is listed.
  EXPECT_EQ(panel()->addMouseButton(), nullptr);
  CorvaneRectangularPopupView* view = panel()->view();
  QWidget* firstTab = page->tabViewOutlet->widget(0);
  // Over the picture and the keys, in the view the Fn hotspots lie in, placed from the
  // first tab's frame.
  QWidget* surface = page->FnRightHotspotOutlet->parentWidget();
  EXPECT_EQ(view->parentWidget(), surface);
  const QPoint tab = firstTab->mapTo(surface, QPoint());
  EXPECT_EQ(view->y(), tab.y() + 75);
  // 53 - 25 puts the panel's right edge 28 to the right of the tab's centre, whatever the panel's
  // width.
  EXPECT_EQ(view->x() + view->width(), tab.x() + firstTab->width() / 2 + 53 - 25) << "right edge from the tab's centre";
  // childAt returns the topmost visible widget at a point, so a sibling drawn over the panel would
  // be returned in its place.
  const QWidget* atCentre = surface->childAt(view->geometry().center());
  EXPECT_TRUE(atCentre == view || view->isAncestorOf(atCentre)) << "the panel lies under something";
  // The page remembers the height the panel opens with; collapsing the longer list goes back to
  // this number.
  EXPECT_FLOAT_EQ(page->keyboardChooserHeightDefaultConstraintConstant, view->height());
  EXPECT_TRUE(page->uiIsDisabled());
  EXPECT_FALSE(page->fKeys->isEnabled());
  EXPECT_FALSE(page->FnLeftHotspotOutlet->hoverable());

  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_EQ(panel(), nullptr);
  // The panel is gone at once but the page stays disabled until the delay has passed, so the state
  // is checked on both sides of it.
  EXPECT_TRUE(page->uiIsDisabled()) << "enabled again a quarter second later";
  loop.advance(KeyboardWithHotspotsBaseController::kFnPanelReenableDelay);
  EXPECT_FALSE(page->uiIsDisabled());
  EXPECT_TRUE(page->fKeys->isEnabled());
  EXPECT_TRUE(page->FnRightHotspotOutlet->hoverable());
  EXPECT_FALSE(page->FnRightHotspotOutlet->selected());

  clickFn();
  ASSERT_NE(panel(), nullptr);
  clickFn();
  EXPECT_EQ(panel(), nullptr) << "a second Fn click closes the panel";
}

TEST_F(ColvetKeyboardHotspots, ChoosingAMouseShowsItsPage) {
  arrive(0x6B015, "Linked Mouse");
  clickFn();
  ASSERT_NE(panel(), nullptr);
  // The click does two things, closing the panel and moving the pane to the mouse. Both the page
  // and the active device are checked, since the page number alone would not show which device was
  // chosen.
  panel()->mouseButtons().at(0)->click();
  EXPECT_EQ(panel(), nullptr);
  EXPECT_EQ(pane->currentPageId(), 0x6B015u);
  EXPECT_EQ(pane->activeDevice(), pane->findDeviceByPid(0x6B015));
}

TEST_F(ColvetKeyboardHotspots, ThePanelFollowsTheDeviceListAndGrowsForMoreMice) {
  arrive(0x6B015, "Linked Mouse");
  clickFn();
  ASSERT_NE(panel(), nullptr);
  ASSERT_NE(panel()->moreLessButton(), nullptr);
  EXPECT_FALSE(panel()->moreLessButton()->isEnabled()) << "one mouse: nothing more to show";
  // The mice arrive while the panel is open, which must take them in without being opened again.
  arrive(0x6B01B, "Second Mouse");
  arrive(0x6B019, "Third Mouse");
  arrive(0x6B01A, "Fourth Mouse");
  // There is a button for each listed mouse, also for those not shown: the fourth exists but stays
  // hidden until the panel is enlarged. The count of buttons is therefore not the count of visible
  // rows.
  ASSERT_EQ(panel()->mouseButtons().size(), 4u);
  EXPECT_TRUE(panel()->mouseButtons()[3]->isHidden()) << "three at first";
  EXPECT_TRUE(panel()->moreLessButton()->isEnabled());
  CorvaneRectangularPopupView* view = panel()->view();
  const int first = view->height();
  panel()->moreLessButton()->click();
  driver.settle(300);
  EXPECT_FALSE(panel()->mouseButtons()[3]->isHidden());
  // Four mice less the three shown at first make one more row.
  EXPECT_EQ(view->height(), first + FnKeyboardChooseViewController::kRowHeight);
  panel()->moreLessButton()->click();
  driver.settle(300);
  EXPECT_EQ(view->height(), static_cast<int>(page->keyboardChooserHeightDefaultConstraintConstant));
  EXPECT_TRUE(panel()->mouseButtons()[3]->isHidden());
}

TEST_F(ColvetKeyboardHotspots, ThreeMiceKeepMoreLessOffAndTheFourthLeavingCollapsesThePanel) {
  // They arrive as third, linked, second, and the panel must list linked, second, third, so the
  // order of arrival cannot have produced the result.
  for (auto [pid, name] : {std::pair{0x6B019u, "Third Mouse"}, std::pair{0x6B015u, "Linked Mouse"},
                           std::pair{0x6B01Bu, "Second Mouse"}})
    arrive(pid, name);
  clickFn();
  ASSERT_NE(panel(), nullptr);
  ASSERT_EQ(panel()->mouseButtons().size(), 3u);
  EXPECT_EQ(panel()->mouseButtons()[0]->text().toStdString(), "Linked Mouse") << "in the linked-pair list's order";
  EXPECT_EQ(panel()->mouseButtons()[2]->text().toStdString(), "Third Mouse");
  EXPECT_FALSE(panel()->moreLessButton()->isEnabled());
  // With three mice there is nothing to unfold: the button has its disabled picture and no second
  // one. The fourth mouse turns both on.
  EXPECT_EQ(panel()->moreLessImages(), (std::pair<std::string, std::string>{"down-chevron-disabled", ""}));
  arrive(0x6B01A, "Fourth Mouse");
  EXPECT_EQ(panel()->moreLessImages(), (std::pair<std::string, std::string>{"down-chevron-white", "down-chevron-teal"}));
  CorvaneRectangularPopupView* view = panel()->view();
  // The panel must be unfolded before the mouse leaves, or there would be nothing to collapse.
  panel()->moreLessButton()->click();
  driver.settle(300);
  ASSERT_TRUE(panel()->showsAllMice());
  leave(0x6B01A);
  // Waits for the shorter list, with a check for null because the predicate runs while the panel
  // may be changing. Three mice fit the folded panel again, so it must fold by itself, and the
  // height is read only after the animation has settled.
  ASSERT_TRUE(turnUntil([&] { return panel() && panel()->mouseButtons().size() == 3u; }));
  driver.settle(300);
  EXPECT_FALSE(panel()->showsAllMice()) << "collapsed again";
  EXPECT_EQ(view->height(), static_cast<int>(page->keyboardChooserHeightDefaultConstraintConstant)) << "and shrunk";
}

TEST_F(ColvetKeyboardHotspots, WithoutALinkedPairMouseThePanelOffersToAddOne) {
  // Called directly because the Fn keys are hidden without a linked-pair mouse and cannot be
  // clicked.
  page->showFnChoosePanel();
  ASSERT_NE(panel(), nullptr);
  EXPECT_TRUE(panel()->mouseButtons().empty());
  ASSERT_NE(panel()->addMouseButton(), nullptr);
  EXPECT_EQ(panel()->addMouseButton()->property("tag").toInt(), -1);
  panel()->addMouseButton()->click();
  EXPECT_EQ(panel(), nullptr) << "the add entry dismisses the panel";
}

TEST_F(ColvetKeyboardHotspots, AGrabShowsTheFnPanel) {
  // Two mice, so that the picture shows how rows lie under one another.
  arrive(0x6B015, "Linked Mouse");
  arrive(0x6B01B, "Second Mouse");
  clickFn();
  ASSERT_NE(panel(), nullptr);
  EXPECT_GT(savePageGrab(page->view(), "keyboard-fn-panel"), 1u);
}

}  // namespace
}  // namespace prefpane::testing
