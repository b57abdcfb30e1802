// The dial tab on the keyboard with the dial, over the fake agent: the actions' texts from
// the window's task names and the plug-ins' texts ("taskMappings" keys that are no task
// ids skipped), the overlays following the hover zones, and the assignment popup of an
// action: where it opens, the choice written into the page's whole settings, a second
// click only closing it, and press-and-turn showing only its task while a profile is edited.

#include <gtest/gtest.h>

#include <QImage>

#include <map>
#include <set>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/Pages/Dial/DialPicture.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/tests/AssignmentPopupRows.h"
#include "Mac/PreferencePane/tests/DialEventFixture.h"
#include "Mac/PreferencePane/tests/KeyboardPageOnFakeAgent.h"
#include "Mac/PreferencePane/tests/PageGrabs.h"
#include "Mac/PreferencePane/tests/TestKeyboardPage.h"

namespace prefpane::testing {
namespace {

// Checks the dial tab's controller from its parts up to a whole page. Two plain tests need no
// window: one feeds the mapping key parser, the other reads pixels of the drawn pictures. The rest
// share the DialTab fixture, which seeds the keyboard's settings and the plug-in texts, opens the
// page on the dial tab and keeps a pointer to its controller. Tests then act by mouse, by key or
// by calling the controller directly, let the animation driver settle, and read back texts,
// overlays, the popup or the last settings written.
constexpr const char* kPluginGUID = "5c1e0a2b-0000-4000-8000-00000000abcd";
// The part before the colon has to equal kPluginGUID and the part after it the "ID" entered in
// SetUp. If either differs, the plug-in's text can't be found for this task.
constexpr const char* kPluginTask = "5c1e0a2b-0000-4000-8000-00000000abcd:Next Layer";

TEST(DialTaskMappingKeys, OnlyHexadecimalIdsBehindThePrefixAreTaskIds) {
  struct Case {
    const char* key;
    // Optional because 0 is a real id: "0x0" gives 0, while a rejected key gives nullopt. Eight
    // digits fill the 32 bits and are read as signed, so "0xFFFFFFFF" is -1; the nine digits of
    // "0x123456789" no longer fit and are rejected.
    std::optional<std::int32_t> id;
  } cases[] = {{"0x1F", 0x1F},          {"0x1f", 0x1F},  {"0x0", 0},         {"0xFFFFFFFF", -1},
               {"0x", std::nullopt},    {"0xZZ", std::nullopt}, {"0x1G", std::nullopt}, {"", std::nullopt},
               {"0x123456789", std::nullopt}, {"1F", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(CTViewController::taskIdFromMappingKey(c.key), c.id) << c.key;
}

TEST(DialPictureDrawing, EachOverlayLightsItsOwnMarkWhichTheDialLeavesDark) {
  const QImage dial = DialPicture::dial().toImage();
  // Stops the test on a wrong size, since the pixel positions below are worked out from the
  // picture's expected side.
  ASSERT_EQ(dial.size(), DialPicture::size());
  EXPECT_EQ(dial.pixelColor(0, 0).alpha(), 0) << "outside the ring the tab shows through";
  EXPECT_EQ(dial.pixelColor(DialPicture::kSide / 2, DialPicture::kSide / 2).alpha(), 255) << "the cap is drawn";
  // Which marks each overlay lights: pressing while turning shows the turn's arrows too.
  const std::map<int, std::set<int>> lights{{1, {1}}, {2, {2}}, {3, {1, 3}}};
  // For tag 3 the set is {1, 3}, so the overlay must have the highlight colour at marks 1 and 3
  // and must not have it at mark 2.
  for (const auto& [tag, marks] : lights) {
    SCOPED_TRACE(tag);
    const QImage overlay = DialPicture::overlay(tag).toImage();
    for (int mark = 1; mark <= 3; ++mark) {
      const QPoint at = DialPicture::markOf(mark);
      // The colours are compared exactly, so markOf has to give a point inside the solid part of a
      // mark; a blended edge pixel would not be equal.
      EXPECT_EQ(overlay.pixelColor(at) == CorvaneAdditions::ostrelCiano(), marks.count(mark) == 1) << mark;
      EXPECT_NE(dial.pixelColor(at), CorvaneAdditions::ostrelCiano()) << mark;
    }
  }
  for (int tag : {0, 4, -1}) {
    const QImage none = DialPicture::overlay(tag).toImage();
    bool drawn = false;
    // Both loops stop at the first pixel that isn't fully transparent. A null image has no rows,
    // so it counts as nothing drawn too.
    for (int y = 0; y < none.height() && !drawn; ++y)
      for (int x = 0; x < none.width() && !drawn; ++x) drawn = none.pixelColor(x, y).alpha() != 0;
    EXPECT_FALSE(drawn) << "tag " << tag << " has no action";
  }
}

class DialTab : public KeyboardPageOnFakeAgent<TestDialKeyboardPage> {
 protected:
  // Set in the constructor so that the id is in place before SetUp runs.
  DialTab() { keyboardPid = 0x6B350; }
  // Of the four mappings just "0x1F" is usable: "0x" and "0xZZ" fail as keys, and "0x20" is a good
  // key whose value is a number. The actions start on 10 (0x0a, Calculator), 0x1F (the plug-in's
  // task, not among the offered ones) and 58 (0x3a, the default).
  plist::Dictionary initialSettings() const override {
    return plist::Dictionary{
        {"useFKeysAsStandard", false},
        {"0x4600", plist::Value::dict({{"taskMappings", plist::Value::dict({{"0x1F", kPluginTask},
                                                                          {"0x", "x:Too Short"},
                                                                          {"0xZZ", "x:No Digits"},
                                                                          {"0x20", 7}})},
                                       {"events", plist::Value::dict({{"rotate", dialEventWithTask(10)},
                                                                      {"press", dialEventWithTask(0x1F)},
                                                                      {"pressandrotate", dialEventWithTask(58)}})}})}};
  }
  // The plug-in texts go in before the base SetUp, so they are already there when the page is
  // built and names its tasks.
  void SetUp() override {
    // The plug-in's translation, as read from its languages folder once.
    pluginTexts.setLanguageForTesting("en");
    pluginTexts.setDictPluginGUIDToLocalizedStrings(plist::Dictionary{
        {kPluginGUID,
         plist::Value::dict({{"en", plist::Value::dict({{"LocalizedStrings",
                                                         plist::Value::array({plist::Value::dict(
                                                             {{"ID", "Next Layer"}, {"value", "Layer Forward"}})})}})}})}});
    KeyboardPageOnFakeAgent::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so without this
    // check the lines below would go on with a page that may not exist.
    if (IsSkipped() || HasFatalFailure()) return;
    page->clickOnButtonRow(TestDialKeyboardPage::kDialTab);
    driver.settle();
    dial = page->dial();
    ASSERT_NE(dial, nullptr);
  }
  void TearDown() override {
    KeyboardPageOnFakeAgent::TearDown();
  }
  QString text(int tag) const { return dial->taskTextField(tag)->stringValue(); }
  void clickZone(int tag) {
    // Moves the test's clock on first, so the click doesn't carry the same time as whatever came
    // before it.
    clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(dial->hoverZone(tag), Qt::LeftButton, {}, QPoint(10, 10));
  }
  // Null while no popup is open. Ask again after each step that may close it rather than keeping
  // the pointer.
  assignment::AssignmentPopupViewController* dialPopup() const { return dial->assignmentPopupViewController(); }

  // Not owned: it comes from the page, and is null until SetUp has opened the tab.
  CTViewController* dial = nullptr;
};

TEST_F(DialTab, TheTextsNameEachActionsTaskPluginTasksByTheirPluginsText) {
  EXPECT_EQ(dial->nibName(), "XX_CTView");
  EXPECT_EQ(text(1).toStdString(), "Calculator");
  EXPECT_EQ(text(2).toStdString(), "Layer Forward") << "the plug-in's text";
  const std::string middle = SlidingTabBaseViewController::localizedTaskName(page->editorServices().resources, nullptr, corv::ui::UIStrings::of(*page->loadedView()), 58, 0);
  // Without this, an empty name would match an empty text field and the next check would prove
  // nothing.
  ASSERT_FALSE(middle.empty());
  EXPECT_EQ(text(3).toStdString(), middle) << "the window's name for the keyboard";
  for (int tag = 1; tag <= 3; ++tag)
    EXPECT_EQ(dial->taskTextField(tag)->textFieldTextColor(), CorvaneAdditions::ostrelCiano());
  // Each text has its action's name before it, on its row.
  for (int tag = 1; tag <= 3; ++tag) {
    SCOPED_TRACE(tag);
    const CorvaneTextFieldView* label = dial->actionLabel(tag);
    ASSERT_NE(label, nullptr) << "the task's text has no action label";
    // Geometry is relative to the parent widget, so these comparisons mean something only while
    // label and text share a parent.
    const QRect task = dial->taskTextField(tag)->geometry();
    EXPECT_FALSE(label->stringValue().isEmpty());
    EXPECT_TRUE(label->isVisibleTo(dial->view()));
    EXPECT_LE(label->geometry().right(), task.left()) << "the label overlaps the task's text";
    EXPECT_EQ(label->geometry().top(), task.top()) << "not on the task's row";
  }
  EXPECT_EQ(dial->dictTaskIdMappings().nameForTaskId(0x1F), kPluginTask);
  EXPECT_EQ(dial->dictTaskIdMappings().taskIdForName(kPluginTask), 0x1F);
  EXPECT_FALSE(dial->dictTaskIdMappings().taskIdForName("x:Too Short"));
  EXPECT_FALSE(dial->dictTaskIdMappings().taskIdForName("x:No Digits"));
  EXPECT_FALSE(dial->dictTaskIdMappings().nameForTaskId(0x20)) << "a name that is no text";
}

TEST_F(DialTab, EachZoneShowsItsOverlayAndLeavingTheLastHidesThem) {
  struct Step {
    const char* what;
    std::function<void(CTViewController&)> act;
    // Index 0 belongs to tag 1, hence the tag - 1 below.
    std::array<bool, 3> overlays;
  } steps[] = {
      {"hover turn", [](CTViewController& d) { d.imageViewWasHoveredForTag(1); }, {true, false, false}},
      {"hover press", [](CTViewController& d) { d.imageViewWasHoveredForTag(2); }, {false, true, false}},
      {"leave turn, press still active", [](CTViewController& d) { d.imageViewWasLeftForTag(1); }, {false, true, false}},
      {"hover press and turn", [](CTViewController& d) { d.imageViewWasHoveredForTag(3); }, {false, false, true}},
      {"no zone", [](CTViewController& d) { d.imageViewWasHoveredForTag(-1); }, {false, false, true}},
      {"leave, none active", [](CTViewController& d) { d.imageViewWasLeftForTag(3); }, {false, false, false}},
  };
  // The steps build on each other and can't be reordered. Leaving zone 1 changes nothing because
  // zone 2 has become the active one, and a hover with tag -1 keeps overlay 3 until zone 3 itself
  // is left.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(*dial);
    for (int tag = 1; tag <= 3; ++tag) EXPECT_EQ(!dial->overlay(tag)->isHidden(), step.overlays[tag - 1]) << tag;
  }
  dial->imageViewWasHoveredForTag(2);
  EXPECT_TRUE(dial->hoverZone(2)->isActive());
  EXPECT_FALSE(dial->hoverZone(1)->isActive());
}

TEST_F(DialTab, AnActionsPopupWritesItsChoiceIntoTheWholeSettings) {
  clickZone(2);
  ASSERT_NE(dialPopup(), nullptr);
  EXPECT_EQ(dialPopup()->controlKey(), "press");
  EXPECT_EQ(dialPopup()->nibName(), "AssignmentPopupView");
  EXPECT_FALSE(dialPopup()->onlyShowCurrentTask());
  CorvaneRectangularPopupView* view = dialPopup()->view();
  EXPECT_EQ(view->parentWidget(), page->dialView.data());
  // The smaller of the two positions wins. In a tab 700 wide, a popup 340 wide gives 349 here and
  // opens at 343; one 360 wide gives 329 and opens there instead.
  const int keptInside = page->dialView->width() - dialPopup()->preferredViewSize().width() - 11;
  EXPECT_EQ(view->pos(), QPoint(std::min(343, keptInside), 16)) << "343 points in, 11 inside the tab's right edge";
  EXPECT_TRUE(page->uiIsDisabled());
  EXPECT_FALSE(dial->hoverZone(1)->isEnabled());

  driver.settle();
  // 61 is 0x3d, Forward, one of the fixture's offered tasks.
  QWidget* forward = rowOfTask(dialPopup(), 61);
  ASSERT_NE(forward, nullptr);
  clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(forward, Qt::LeftButton, {}, QPoint(6, forward->height() / 2));
  driver.advanceBy(0);
  const plist::Dictionary written = lastWrite();
  const plist::Dictionary* dialSettings = written.getDict("0x4600");
  ASSERT_NE(dialSettings, nullptr) << plist::Value(written).describe();
  EXPECT_EQ(dialSettings->getDict("events")->getDict("press")->getInteger("currentAssignment"), 61);
  // The other action and the task mappings must come back unchanged: a write holding just the
  // changed action would drop them.
  EXPECT_EQ(dialSettings->getDict("events")->getDict("rotate")->getInteger("currentAssignment"), 10);
  EXPECT_TRUE(dialSettings->getDict("taskMappings")->contains("0x1F"));
  EXPECT_TRUE(written.contains("useFKeysAsStandard")) << "the whole dictionary";
  EXPECT_EQ(text(2).toStdString(), SlidingTabBaseViewController::localizedTaskName(page->editorServices().resources, nullptr, corv::ui::UIStrings::of(*page->loadedView()), 61, 0))
      << "texts read again";

  // Called directly because the zone is disabled while the popup is open, and Qt delivers no mouse
  // clicks to a disabled widget.
  dial->imageViewHoverClicked(dial->hoverZone(1));
  driver.settle(300);
  EXPECT_EQ(dialPopup(), nullptr) << "a second click only closes the popup";
  EXPECT_FALSE(page->uiIsDisabled());
  EXPECT_TRUE(dial->hoverZone(1)->isEnabled());
}

TEST_F(DialTab, PressAndTurnInAnApplicationProfileShowsOnlyItsTask) {
  struct Case {
    int tag;
    std::string profile;
    bool onlyCurrent;
  } cases[] = {{3, "/usr/bin/gimp", true}, {3, "", false}, {1, "/usr/bin/gimp", false}};
  // The list is cut down only when both conditions hold, tag 3 and a profile path; the other two
  // cases each drop one of them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    page->currentConfiguredProfilePath = c.profile;
    dial->imageViewHoverClicked(dial->hoverZone(c.tag));
    ASSERT_NE(dialPopup(), nullptr);
    EXPECT_EQ(dialPopup()->onlyShowCurrentTask(), c.onlyCurrent);
    if (c.onlyCurrent) {
      EXPECT_EQ(dialPopup()->bottomText(), paneLocalizedString(page->resources(), "CHANGE_IN_ALL_APPLICATIONS").toStdString());
      EXPECT_EQ(listedTasks(dialPopup()), std::vector<std::int64_t>{58}) << "its current task";
      EXPECT_FALSE(dialPopup()->bottomTextOutlet()->isHidden());
    } else {
      EXPECT_TRUE(dialPopup()->bottomText().empty());
      // The default comes first, then the tasks by recommendedPriority, 1 before 2. The current
      // task doesn't alter the order: turning is set to 10, which is still last.
      EXPECT_EQ(listedTasks(dialPopup()), (std::vector<std::int64_t>{58, 61, 10}));
    }
    QTest::keyClick(dialPopup()->view(), Qt::Key_Escape);
    driver.settle(300);
    // Has to be closed before the next case, whose click would otherwise just close this popup
    // instead of opening its own.
    ASSERT_EQ(dialPopup(), nullptr);
  }
}

TEST_F(DialTab, AGrabShowsTheDialTab) {
  // Hovered first so that the saved picture shows a lit overlay as well as the plain dial.
  dial->imageViewWasHoveredForTag(1);
  EXPECT_GT(savePageGrab(page->view(), "keyboard-dial-tab"), 1u);
}

}  // namespace
}  // namespace prefpane::testing
