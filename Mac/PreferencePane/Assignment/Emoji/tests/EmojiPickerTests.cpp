// The Unicode emoji editor on a host of the tests' own, with the built catalogues and the
// window's loop on a fake clock: what a click stores and when, under which task, the tabs,
// the search, the tiles' hover and selection, and the texts of an emoji assignment.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <set>
#include <QTest>
#include <QWheelEvent>

#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiTabBarButtonView.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Emoji/tests/BuiltResources.h"
#include "Mac/PreferencePane/Assignment/tests/EditorHost.h"
#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace prefpane::testing {
namespace {

using std::chrono::milliseconds;

// Drives the Unicode emoji editor with simulated mouse and key events and direct calls, then
// checks its widgets and what it wrote to a host's settings. A fixture has the registry make the
// editor for a control's current task, hands it a manually advanced loop and keeps the host on
// another. A click selects a tile, the clock decides when the choice is stored, and a further turn
// of the loop delivers the report the host counts, so advancing and running are separate steps.
// The last three tests build the controller directly, so that defaults, or resources without a
// catalogue, are in place before it opens.
struct Picker {
  explicit Picker(std::int32_t currentTask, std::int32_t editorTask = -1) {
    // The assignment has to be in the settings before the editor is used, since the tests read the
    // choice back under this task: 627 is found in assignmentData under 0x273.
    host.settings = plist::Dictionary{
        {"controlIDPreferences", plist::Dictionary{{"0x53", plist::Dictionary{{"currentAssignment", currentTask}}}}}};
    editor = noAgent.optionEditors.createControllerFromTidDeviceModelControlID(
        editorTask < 0 ? currentTask : editorTask, std::make_shared<PrefDeviceModel>(), 0x53, services);
    picker = dynamic_cast<EmojiAssignmentViewController*>(editor.get());
    picker->setDelegate(&host);
    picker->populateContents();
    picker->view()->show();
    // Several tests aim the pointer with tile geometry, which is settled only once the layouts
    // queued by showing the view have run.
    QCoreApplication::sendPostedEvents();  // the tabs' layouts
  }
  ~Picker() { editor.reset(); }
  // Returns null past the last tab, section or tile, which lets a loop over the tiles end at the
  // first one missing.
  EmojiTileButton* tile(std::size_t tab, std::size_t section, std::size_t item) {
    EmojiTabViewItemViewControllerCombined* controller = picker->tabController(tab);
    EmojiCollectionViewItem* tileItem = controller ? controller->itemAt(section, item) : nullptr;
    return tileItem ? tileItem->emojiButton() : nullptr;
  }
  // A key not yet written compares equal to an empty string, so a test can check that nothing has
  // been stored so far.
  std::string stored(std::int32_t task, const char* key) { return host.dataOf(task, nullptr).getString(key); }

  BuiltResources resources;
  EditorHost host;
  NoAgentLink noAgent;
  // The loop the editor is handed (the window's) for its tiles' tool tips, its clicks' waits
  // and its reports, apart from the host's loop so that a test sees which one they wait on.
  runloop::ManualRunLoop windowLoop;
  // Members are built in declaration order, so the services have to come after the resources, the
  // link and the loop they are made from.
  EditorServices services{noAgent.link,          noAgent.keyboardGrabs, noAgent.pluginTexts,
                          resources.resources(), nullptr,               noAgent.optionEditors,
                          noAgent.recorded.links, noAgent.packedLayouts, windowLoop};
  // Owns the editor. The raw pointer below is the same object seen as its own class, and is valid
  // only as long as this one holds it.
  std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> editor;
  EmojiAssignmentViewController* picker = nullptr;
};

void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }
// The first click starts a single click's wait, which the second press has to cut short. The fake
// clock does not move between the two.
void doubleClick(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
  // As the platform sends it: the second press as a double click, then its release.
  QTest::mouseDClick(button, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
}

// The data key is the task number in lower-case hexadecimal: 627 is 2 * 256 + 7 * 16 + 3, so
// 0x273, and 219 is 13 * 16 + 11, so 0xdb.
TEST(EmojiPicker, EachTaskReadsAndWritesUnderTheControlsCurrentTask) {
  struct Case {
    std::int32_t current;
    const char* key;
  };
  for (const Case& c : {Case{219, "0xdb"}, Case{627, "0x273"}, Case{217, "0xd9"}}) {
    SCOPED_TRACE(c.key);
    Picker p(c.current);
    ASSERT_NE(p.picker, nullptr);
    EXPECT_EQ(p.picker->currentAssignmentTaskID(), c.current);
    click(p.tile(0, 0, 0));
    // Two steps are needed: the first lets the click's 300 ms run out, the second runs what
    // storing the choice has queued.
    p.windowLoop.advance(milliseconds(300));
    p.windowLoop.runUntilIdle();
    const plist::Dictionary* data = p.host.settings.getDict("assignmentData");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->getDict(c.key), nullptr);
    EXPECT_FALSE(data->getDict(c.key)->getString("emojidata").empty());
  }
}

TEST(EmojiPicker, ASingleClickStoresAfterThreeTenthsAndReportsOnTheNextTurn) {
  Picker p(627);
  // Counted from here, so that a report made while the editor opened does not enter the sum.
  const int before = p.host.updates;
  EmojiTileButton* tile = p.tile(0, 1, 0);  // the first smiley, grinning face
  ASSERT_NE(tile, nullptr);
  click(tile);
  EXPECT_TRUE(p.picker->tabController(0)->itemAt(1, 0)->isSelected()) << "selected at once";
  // One millisecond short of the wait. The 1 ms added below brings the clock to exactly 300, so a
  // wait that is shorter or longer fails on one side or the other.
  p.windowLoop.advance(milliseconds(299));
  p.windowLoop.runUntilIdle();
  EXPECT_EQ(p.stored(627, "emojidata"), "");
  p.windowLoop.advance(milliseconds(1));
  EXPECT_EQ(p.stored(627, "emojidata"), "😀");
  EXPECT_EQ(p.stored(627, "emojidataname"), "grinning face") << "the catalogue name, as it is";
  // Only the label capitalises the first letter; the stored name keeps the catalogue's lower case.
  EXPECT_EQ(p.picker->selectedEmojiNameLabel()->text(), "Grinning face");
  EXPECT_EQ(p.picker->selectedEmojiLabel()->text(), "😀");
  p.windowLoop.runUntilIdle();
  EXPECT_EQ(p.host.updates, before + 1);
}

// Follows one picker through a double click, the same emoji again and another emoji clicked twice.
// Each choice is written and reported to the host, but choosing the same emoji again adds nothing
// to analytics.
TEST(EmojiPicker, DoubleClicksAndRepeatedChoices) {
  Picker p(627);
  EmojiTileButton* grin = p.tile(0, 1, 0);
  const int before = p.host.updates;
  doubleClick(grin);
  EXPECT_EQ(p.stored(627, "emojidata"), "😀") << "a double click stores at once";
  EXPECT_EQ(p.host.updates, before) << "and reports on the next turn of the loop";
  p.windowLoop.runUntilIdle();
  const int afterDouble = p.host.updates;
  // Well past 300 ms, so a timer left over from the first press would store and report a second
  // time here.
  p.windowLoop.advance(milliseconds(1000));
  p.windowLoop.runUntilIdle();
  EXPECT_EQ(p.host.updates, afterDouble) << "the single click's timer was stopped";
  EXPECT_EQ(p.picker->analyticsReports(), std::vector<std::string>{"1F600"});

  // The same emoji again: both keys written again, no analytics.
  p.host.dataOf(627, nullptr).remove("emojidataname");
  // The name was taken out first, so its return proves a write even though the emoji has not
  // changed.
  click(grin);
  p.windowLoop.advance(milliseconds(300));
  p.windowLoop.runUntilIdle();
  EXPECT_EQ(p.stored(627, "emojidataname"), "grinning face");
  EXPECT_EQ(p.host.updates, afterDouble + 1);
  EXPECT_EQ(p.picker->analyticsReports().size(), 1u);

  // Two clicks further apart than 0.3 s: two single clicks, stored twice.
  EmojiTileButton* other = p.tile(0, 1, 1);
  click(other);
  p.windowLoop.advance(milliseconds(300));
  p.windowLoop.runUntilIdle();
  click(other);
  p.windowLoop.advance(milliseconds(300));
  p.windowLoop.runUntilIdle();
  // One report for the repeated grin and one for each click on the other emoji make three.
  // Analytics gained only the new emoji, once.
  EXPECT_EQ(p.host.updates, afterDouble + 3);
  EXPECT_EQ(p.picker->analyticsReports().size(), 2u);
}

// Tab 0 holds two sections and lets their headers scroll, while tab 1 holds one and pins its
// header. The pictures and the pages then have to follow the chosen segment.
TEST(EmojiPicker, TheTabsAndTheirHeaders) {
  Picker p(627);
  const EmojiList* list = p.picker->emojiList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(p.picker->tabCount(), list->emojiGroupCount());
  EXPECT_EQ(p.picker->emojiSectionsControl()->buttonArray().size(), list->emojiGroupCount());
  EXPECT_EQ(p.picker->emojiSectionsControl()->selectedSegment(), 0);
  EmojiTabViewItemViewControllerCombined* first = p.picker->tabController(0);
  EXPECT_FALSE(first->isStickyHeader());
  EXPECT_EQ(first->groupTitles, (std::vector<std::string>{"RECOMMENDED", "SMILEYS & EMOTION"}));
  EXPECT_EQ(first->emojiArray[0].size(), 8u);
  EXPECT_EQ(first->headers().size(), 2u) << "both headers scroll with the tiles";
  EmojiTabViewItemViewControllerCombined* second = p.picker->tabController(1);
  EXPECT_TRUE(second->isStickyHeader());
  EXPECT_EQ(second->groupTitles, std::vector<std::string>{"PEOPLE & BODY"});
  EXPECT_FALSE(second->emojiCollectionView()->isAncestorOf(second->headers().front()))
      << "a pinned header stays out of the scrolled tiles";
  // A picture's name is not the header's text: the ampersand of PEOPLE & BODY is an underscore
  // here.
  EXPECT_EQ(p.picker->emojiSectionsControl()->buttonArray()[1]->imageName(), "People _ Body");
  EXPECT_EQ(p.picker->emojiSectionsControl()->buttonArray()[3]->imageName(), "Food");

  // One click has to move three things together: the chosen index, the tab view's page and the
  // pictures, where the segment left behind goes back to its plain picture.
  p.picker->emojiSectionsControl()->buttonClicked(p.picker->emojiSectionsControl()->buttonArray()[2]);
  EXPECT_EQ(p.picker->selectedTabIndex(), 2);
  EXPECT_EQ(p.picker->emojiTabView()->currentIndex(), 2);
  EXPECT_EQ(p.picker->emojiSectionsControl()->buttonArray()[2]->shownImageName(), "Animals _ Nature_Selected");
  EXPECT_EQ(p.picker->emojiSectionsControl()->buttonArray()[0]->shownImageName(), "Smileys _ Emotion");
}

// Starting a search replaces the group tabs with a single result tab, and a segment or Escape
// brings them back. The steps build on one another: the segment clicked halfway through sets the
// tab that Escape has to return to.
TEST(EmojiPicker, SearchingAndLeavingTheSearch) {
  Picker p(627);
  p.picker->emojiSectionsControl()->buttonClicked(p.picker->emojiSectionsControl()->buttonArray()[3]);
  CorvaneSearchFieldView* field = p.picker->emojiSearchField();
  field->setFocus();
  p.picker->corvaneSearchFieldBecomeFirstResponder(field);  // as the field does on focus
  ASSERT_EQ(p.picker->tabCount(), 1u);
  EXPECT_TRUE(p.picker->tabController(0)->emojiArray.at(0).empty()) << "an empty result tab first";
  EXPECT_EQ(p.picker->tabController(0)->groupTitles, std::vector<std::string>{"SEARCH RESULTS"});
  EXPECT_TRUE(p.picker->tabController(0)->isStickyHeader());
  EXPECT_EQ(p.picker->emojiListTrailingConstraint(), 12);
  // QRect::right() is the last column inside the rectangle, left + width - 1, so the added 1 gives
  // the edge from which the 12 points are measured.
  EXPECT_EQ(p.picker->emojiTabView()->geometry().right() + 1, p.picker->view()->width() - 12);

  QTest::keyClicks(field, "heart");
  ASSERT_EQ(p.picker->tabCount(), 1u);
  const auto& results = p.picker->tabController(0)->emojiArray.at(0);
  EXPECT_EQ(results.size(), 16u);
  // Kept as a copy of the text, because it is compared after the field has changed, when the
  // controller and its array need not be the same ones.
  const std::string firstResult = *results.front()->name();

  field->clear();  // an empty text changes nothing
  // The results for the last word stay up: emptying the field is not the same as leaving the
  // search.
  ASSERT_EQ(p.picker->tabCount(), 1u);
  EXPECT_EQ(*p.picker->tabController(0)->emojiArray.at(0).front()->name(), firstResult);

  QTest::keyClicks(field, "fire");
  p.picker->emojiSectionsControl()->buttonClicked(p.picker->emojiSectionsControl()->buttonArray()[1]);
  EXPECT_EQ(p.picker->tabCount(), p.picker->emojiList()->emojiGroupCount()) << "a segment leaves the search";
  EXPECT_EQ(p.picker->emojiTabView()->currentIndex(), 1);
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_EQ(field->searchFieldBorderColor(), EmojiPickerAdditions::unicodeEmojiSearchFieldNormalStateBorder());

  // Escape ends the search: back to the tab last chosen.
  p.picker->corvaneSearchFieldBecomeFirstResponder(field);
  QTest::keyClicks(field, "cat");
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(p.picker->tabCount(), p.picker->emojiList()->emojiGroupCount());
  // Tab 3 was chosen first and tab 1 later, by the segment that ended the previous search; the
  // later choice counts.
  EXPECT_EQ(p.picker->emojiTabView()->currentIndex(), 1);
}

// A hovered tile's tool tip waits its second on the loop the editor was handed.
TEST(EmojiPicker, ATilesToolTipShowsOnTheLoopTheEditorWasHanded) {
  Picker p(627);
  EmojiTabViewItemViewControllerCombined* tab = p.picker->tabController(0);
  EmojiCollectionViewItem* a = tab->itemAt(0, 0);
  ASSERT_NE(a, nullptr);
  // Passes the hover in directly, at the tile's own place in the view. This starts the tool tip's
  // wait but does not open its panel yet.
  tab->emojiCollectionView()->mouseMovedTo(a->geometry().center());
  ASSERT_TRUE(a->emojiButton()->toolTipHandler()->mouseStillInside());
  // Twice the wait, on the loop the editor must not use: a timer placed there would have opened
  // the panel by now.
  p.host.loop.advance(std::chrono::seconds(2));
  EXPECT_EQ(a->emojiButton()->toolTipHandler()->panel(), nullptr) << "not on another loop";
  p.windowLoop.advance(std::chrono::seconds(1));
  EXPECT_NE(a->emojiButton()->toolTipHandler()->panel(), nullptr);
}

// A single click's wait, the report that follows it and a wheel scroll's follow-up run on
// the loop the editor was handed, and on no other.
TEST(EmojiPicker, AClicksWaitAndAWheelsFollowUpRunOnTheLoopTheEditorWasHanded) {
  Picker p(627);
  const int before = p.host.updates;
  click(p.tile(0, 1, 0));
  // More than three times the click's wait, so a timer on the host's loop would have fired and
  // stored the emoji.
  p.host.loop.advance(std::chrono::seconds(1));
  p.host.loop.runUntilIdle();
  EXPECT_EQ(p.stored(627, "emojidata"), "") << "stored on another loop";
  EXPECT_EQ(p.host.updates, before) << "reported on another loop";
  p.windowLoop.advance(milliseconds(300));
  p.windowLoop.runUntilIdle();
  EXPECT_EQ(p.stored(627, "emojidata"), "😀");
  EXPECT_EQ(p.host.updates, before + 1);

  EmojiTabViewItemViewControllerCombined* tab = p.picker->tabController(0);
  EmojiScrollView* scroll = tab->emojiCollectionView();
  EmojiCollectionViewItem* tile = tab->itemAt(0, 0);
  ASSERT_NE(tile, nullptr);
  // The event goes to the viewport, so the tile's centre has to be given in the viewport's
  // coordinates and not in the tile's.
  const QPoint pointer = tile->mapTo(scroll->viewport(), tile->rect().center());
  // Both deltas are zero, so the tiles stay where they are and the one under the pointer is known
  // in advance, while the follow-up is still queued.
  QWheelEvent wheel(pointer, scroll->viewport()->mapToGlobal(pointer), QPoint(), QPoint(0, 0), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(scroll->viewport(), &wheel);
  p.host.loop.runUntilIdle();
  EXPECT_EQ(scroll->previousItem(), nullptr) << "followed up on another loop";
  p.windowLoop.runUntilIdle();
  EXPECT_EQ(scroll->previousItem(), tile) << "the tile under the pointer, hovered after the scroll";
  EXPECT_TRUE(tile->emojiButton()->toolTipHandler()->mouseStillInside());
}

// How a tile's emoji is drawn in its font: the families of the fonts its glyphs come from and
// the number of glyphs.
struct DrawnEmoji {
  std::set<QString> families;
  qsizetype glyphs = 0;
};
// Lays the tile's own text out in its own font, since glyph runs exist only after a layout. A run
// holds glyphs of a single font, so a character taken from a fallback font shows up as a further
// family.
DrawnEmoji drawnEmoji(const QAbstractButton& tile) {
  QTextLayout layout(tile.text(), tile.font());
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  DrawnEmoji drawn;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    drawn.families.insert(run.rawFont().familyName());
    drawn.glyphs += run.glyphIndexes().size();
  }
  return drawn;
}

// Every emoji of every tab is drawn by the one colour emoji font, as one glyph: no outline
// glyph of a text font among them, and a sequence joined by U+200D is the one emoji it names.
TEST(EmojiPicker, EveryTileIsOneColourEmoji) {
  Picker p(627);
  std::vector<std::string> faults;
  int tiles = 0, joined = 0;
  // The loops need no counts: each one ends at the first null the fixture returns for a tab, a
  // section or a tile.
  for (std::size_t tab = 0; p.picker->tabController(tab); ++tab)
    for (std::size_t section = 0; p.tile(tab, section, 0); ++section)
      for (std::size_t item = 0; EmojiTileButton* tile = p.tile(tab, section, item); ++item) {
        ++tiles;
        if (tile->text().contains(QChar(0x200D))) ++joined;
        const DrawnEmoji drawn = drawnEmoji(*tile);
        // Both conditions are needed: the right font can still draw a joined sequence as several
        // glyphs, one for each part, and a text font can draw a character as a single glyph.
        if (drawn.families == std::set<QString>{"Noto Color Emoji"} && drawn.glyphs == 1) continue;
        std::string from;
        for (const QString& family : drawn.families) from += " " + family.toStdString();
        // Caps the list at ten to keep the failure message readable. The check at the end fails on
        // a single entry just as well.
        if (faults.size() < 10)
          faults.push_back(tile->text().toStdString() + ": " + std::to_string(drawn.glyphs) + " glyphs from" + from);
      }
  // Without these lower bounds a picker with no tiles would leave no faults and pass.
  ASSERT_GT(tiles, 1000) << "the picker shows too few emoji to judge";
  ASSERT_GT(joined, 100) << "the picker shows too few joined sequences to judge";
  EXPECT_EQ(faults, std::vector<std::string>{});
}

// Hover and selection are separate states: hover takes the outline and the tool tip from tile to
// tile, while a selected tile keeps its background whatever the pointer does. The editor's loop is
// never run here, so all of this has to happen at once, before a click is stored.
TEST(EmojiPicker, TilesHoverAndStaySelected) {
  Picker p(627);
  EmojiTabViewItemViewControllerCombined* tab = p.picker->tabController(0);
  EmojiScrollView* scroll = tab->emojiCollectionView();
  EmojiCollectionViewItem* a = tab->itemAt(0, 0);
  EmojiCollectionViewItem* b = tab->itemAt(0, 1);
  scroll->mouseMovedTo(a->geometry().center());
  EXPECT_TRUE(a->showsOutline());
  EXPECT_EQ(a->backgroundView()->backgroundColor(), EmojiPickerAdditions::unicodeEmojiItemHovering());
  EXPECT_TRUE(a->emojiButton()->toolTipHandler()->mouseStillInside());
  scroll->mouseMovedTo(b->geometry().center());
  EXPECT_FALSE(a->showsOutline());
  EXPECT_FALSE(a->emojiButton()->toolTipHandler()->mouseStillInside()) << "the first tool tip hidden";
  EXPECT_TRUE(b->emojiButton()->toolTipHandler()->mouseStillInside()) << "the second shown";
  EXPECT_EQ(scroll->previousItem(), b);

  click(b->emojiButton());
  EXPECT_TRUE(b->isSelected());
  EXPECT_FALSE(b->showsOutline());
  scroll->mouseMovedTo(b->geometry().center());
  EXPECT_EQ(b->backgroundView()->backgroundColor(), EmojiPickerAdditions::unicodeEmojiItemSelected());
  scroll->mouseExited();
  EXPECT_EQ(b->backgroundView()->backgroundColor(), EmojiPickerAdditions::unicodeEmojiItemSelected());
  EXPECT_FALSE(b->emojiButton()->toolTipHandler()->mouseStillInside()) << "leaving hides every tool tip";
  // The point lies outside the view, so no tile is under the pointer after the scroll: the
  // remembered hover is dropped and the selection stays.
  scroll->scrolledWithPointerAt(QPoint(-5, -5));
  EXPECT_EQ(b->backgroundView()->backgroundColor(), EmojiPickerAdditions::unicodeEmojiItemSelected());
  EXPECT_EQ(scroll->previousItem(), nullptr);

  click(a->emojiButton());
  EXPECT_TRUE(a->isSelected());
  EXPECT_FALSE(b->isSelected()) << "one tile selected at a time";
  EXPECT_EQ(b->backgroundView()->backgroundColor(), EmojiPickerAdditions::tabBarBackgroundColor());
}

// Asks the registered classes for their texts without making an editor, so these functions have to
// work from the data and the resources alone.
TEST(EmojiPicker, TheTextsOfAnEmojiAssignment) {
  BuiltResources built;
  const PaneResources& resources = built.resources();
  const auto editors = AssignmentOptionsControllerFactory::withWindowEditors();
  for (std::int32_t task : {627, 217, 218, 219, 220}) {
    SCOPED_TRACE(task);
    const AssignmentOptionsEditorClass* editor = editors.findClassFromTid(task);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->create);
    EXPECT_TRUE(editor->assignmentScrollBarOnLeft);
    // Only the emoji is given, so its name has to come from the catalogue. The text is the emoji,
    // two spaces and the name with a capital first letter.
    const plist::Value thumbs = plist::Value::dict({{"emojidata", "👍"}});
    EXPECT_EQ(editor->standardDescriptionTextForAssignmentData(&thumbs, resources), "👍  Thumbs up");
    EXPECT_EQ(editor->emojiTaskDescriptionTextForAssignmentData(&thumbs, resources), "👍  Thumbs up");
    EXPECT_EQ(editor->customDescriptionTextForAssignmentData(&thumbs, *installedControlTexts(), resources), "");
    const plist::Value unknown = plist::Value::dict({{"emojidata", "x"}});
    EXPECT_EQ(editor->standardDescriptionTextForAssignmentData(&unknown, resources), "x") << "no name: the emoji alone";
  }
}

TEST(EmojiPicker, TheStoredEmojiIsShownWhenOpened) {
  BuiltResources resources;
  EditorHost host;
  host.settings = plist::Dictionary{
      {"controlIDPreferences", plist::Dictionary{{"0x53", plist::Dictionary{{"currentAssignment", 218}}}}}};
  // Only the defaults hold an emoji and the settings have no data for 218 yet, so opening has to
  // make the task's data from them.
  host.defaults[218] = plist::Dictionary{{"emojidata", "🔥"}, {"emojidataname", "fire"}};
  EmojiAssignmentViewController editor(218, std::make_shared<PrefDeviceModel>(), 0x53, resources.resources(), host.loop, nullptr);
  editor.setDelegate(&host);
  editor.populateContents();
  EXPECT_EQ(editor.selectedEmojiLabel()->text(), "🔥");
  EXPECT_EQ(editor.selectedEmojiNameLabel()->text(), "Fire");
  EXPECT_EQ(editor.currentEmoji(), "🔥");
  // The host's loop is not run in this test, so this report is made during the opening itself,
  // unlike the one that follows a click.
  EXPECT_EQ(host.updates, 1) << "the data made from the defaults is reported";
  EXPECT_EQ(editor.tabController(0)->previousSelectedItem(), nullptr) << "no tile preselected";
}

// The picker's title, the chosen emoji's name: a name too long for its place is cut at its
// end with an ellipsis and shown whole as its tool tip; a short one shows whole, no tip.
TEST(EmojiPicker, ALongNameInTheTitleIsCutWithAnEllipsisAndTippedWhole) {
  const QString longName = "Couple with heart: person, person, medium-light skin tone, medium-dark skin tone";
  struct Case {
    const char* emoji;
    QString name;
    bool cut;
  };
  for (const Case& c : {Case{"🧑🏼‍❤️‍🧑🏾", longName, true}, Case{"🔥", "Fire", false}}) {
    SCOPED_TRACE(c.name.toStdString());
    BuiltResources resources;
    EditorHost host;
    host.settings = plist::Dictionary{
        {"controlIDPreferences", plist::Dictionary{{"0x53", plist::Dictionary{{"currentAssignment", 218}}}}}};
    // The data holds no name, so the title has to find it by the emoji.
    host.defaults[218] = plist::Dictionary{{"emojidata", c.emoji}};
    EmojiAssignmentViewController editor(218, std::make_shared<PrefDeviceModel>(), 0x53, resources.resources(), host.loop,
                                         nullptr);
    editor.setDelegate(&host);
    editor.populateContents();
    const QLabel& title = *editor.selectedEmojiNameLabel();
    const QString shown = title.text();
    // Holds for both cases: the text is measured in the label's own font against the room inside
    // the label's margins.
    EXPECT_LE(QFontMetrics(title.font()).horizontalAdvance(shown), title.contentsRect().width())
        << "the title runs past its place: " << shown.toStdString();
    if (c.cut) {
      EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
      // Without its last character, the ellipsis, the shown text has to be the beginning of the
      // full name.
      EXPECT_TRUE(c.name.startsWith(shown.chopped(1))) << shown.toStdString();
      EXPECT_EQ(title.toolTip(), c.name);
    } else {
      EXPECT_EQ(shown, c.name);
      EXPECT_TRUE(title.toolTip().isEmpty());
    }
  }
}

TEST(EmojiPicker, WithoutACatalogueNoTabsAndNothingStored) {
  EditorHost host;
  EmojiAssignmentViewController editor(627, std::make_shared<PrefDeviceModel>(), 0x53, keylessResources(), host.loop, nullptr);
  editor.setDelegate(&host);
  editor.populateContents();
  EXPECT_EQ(editor.tabCount(), 0u);
  EXPECT_TRUE(editor.emojiSectionsControl()->buttonArray().empty());
  // The chain stops at the first dictionary that is absent, so the check passes whether the data,
  // the entry of task 627 (0x273) or just the key is absent.
  EXPECT_FALSE(host.settings.getDict("assignmentData") &&
               host.settings.getDict("assignmentData")->getDict("0x273") &&
               host.settings.getDict("assignmentData")->getDict("0x273")->contains("emojidata"));
}

}  // namespace
}  // namespace prefpane::testing
