// The assignment popup offscreen on a test page: the rows it lists for a control (and
// which it selects), a choice written into the settings and copied to mirrored controls,
// the task parameters made from the agent's defaults, the editor beside the list (from the
// popup's own registry of editors).

#include <gtest/gtest.h>

#include <QApplication>

#include "Mac/PreferencePane/Assignment/Editors/KeystrokeAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/OpenActionViewController.h"
#include "Mac/PreferencePane/Assignment/tests/PopupRig.h"
#include "Mac/PreferencePane/tests/ScriptedAgentBus.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"

namespace prefpane::testing {
namespace {

// Opens a popup from settings written into a rig, then compares the rows, the selection, the
// settings and the number of updates its delegate received. Each test follows the same order:
// settings and registry first, then open the popup, set its options, populate it, and settle
// before acting. A choice takes two calls, setSelectedTag() and then radioAction(), followed by
// another settle where an editor or the frame may move. This helper reads the radio rows in shown
// order and leaves headers and other rows out.
std::vector<std::uint32_t> rowTags(const CorvaneCategorizedRadioTableView* table) {
  std::vector<std::uint32_t> tags;
  for (const auto& row : table->contents())
    if (row.type == CorvaneCategorizedRadioTableView::kRadio) tags.push_back(row.tag);
  return tags;
}

// Builds the entry of one offered task. Priority 0 means the task is not recommended, and
// recommended tasks count up from 1.
plist::Value offered(bool isDefault = false, std::int64_t priority = 0, bool last = false) {
  return plist::Value::dict({{"default", isDefault}, {"recommendedPriority", priority}, {"last", last}});
}

// Each case gives the offers and the current task and expects the ids of the rows from top to
// bottom and the selected one. The popup is opened expanded, so tasks that are not recommended are
// listed as well.
TEST(AssignmentPopupList, RowsAndSelectionOfAControl) {
  struct Case {
    const char* name;
    std::int32_t deviceType;
    std::int64_t current;
    plist::Dictionary assignments;  // the older form of offered tasks
    std::vector<std::uint32_t> rows;
    // Signed, unlike the row tags, because the table reports -1 when nothing is selected.
    std::int32_t selected;
  };
  // The keys are the row ids in hexadecimal: "0xb1" is 177 and "0x2d" is 45. In the case with all
  // groups the default 61 comes first, then 2, 3 and 1 by their priorities 1, 2 and 3, then 801,
  // 802 and 803 by name, and 0 at the end because it is flagged last. In the case of two captures
  // 155 ("0x9b") gets no row, as 40003 ("0x9c43") is listed.
  const Case cases[] = {
      {"Search on a keyboard is the multi-platform search", 0, 45,
       {{"0xb1", offered(true)}, {"0x2d", offered(false, 1)}}, {177, 45}, 177},
      {"Search on a mouse stays", 3, 45, {{"0xb1", offered(true)}, {"0x2d", offered(false, 1)}}, {177, 45}, 45},
      {"a numbered emoji selects the emoji row", 3, 218, {{"0x273", offered(true)}, {"0x3d", offered(false, 1)}},
       {627, 61}, 627},
      {"screen capture after the WeChat capture is one row", 3, 61,
       {{"0x3d", offered(true)}, {"0x9c43", offered()}, {"0x9b", offered()}}, {61, 40003}, 61},
      {"a second default is dropped", 3, 61, {{"0x3d", offered(true)}, {"0x3a", offered(true)}}, {61}, 61},
      // Recommended by priority, the others by name (Copy, Cut, Paste), the last one last.
      {"groups and their orders", 3, 61,
       {{"0x3d", offered(true)},
        {"0x01", offered(false, 3)},
        {"0x02", offered(false, 1)},
        {"0x03", offered(false, 2)},
        {"0x323", offered()},
        {"0x321", offered()},
        {"0x00", offered(false, 0, true)},
        {"0x322", offered()}},
       {61, 2, 3, 1, 801, 802, 803, 0}, 61},
      // What the control does stays shown and selected, whatever the list offers.
      {"a task the list lacks heads it, selected", 3, 801, {{"0x3d", offered(true)}, {"0x99", offered(false, 1)}},
       {801, 61, 153}, 801},
      {"a task listed under its name's other id selects that row", 3, 110,
       {{"0xb3", offered(true)}, {"0x3d", offered(false, 1)}}, {179, 61}, 179},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case keeps settings and update counts from carrying over.
    PopupRig rig;
    rig.control() = plist::Dictionary{{"currentAssignment", c.current}, {"assignments", c.assignments}};
    auto& popup = rig.open(c.deviceType, 0x53, true);
    popup.populateAssignmentWithPosition({20, 20});
    EXPECT_EQ(rowTags(popup.assignmentTable()), c.rows);
    EXPECT_EQ(popup.assignmentTable()->selectedTag(), c.selected);
    // The selected row may differ from the stored task: 218 selects row 627, yet 218 has to stay
    // in the settings. Selecting a row while opening must therefore not count as a choice.
    EXPECT_EQ(rig.control().getInteger("currentAssignment"), c.current) << "opening changes nothing";
    // The check is repeated after settling because a later layout step could still trigger a
    // write.
    rig.settle();
    EXPECT_EQ(rig.control().getInteger("currentAssignment"), c.current) << "nor does its layout";
    EXPECT_EQ(rig.delegate.updates, 0);
  }
}

TEST(AssignmentPopupList, AControlWithoutATaskSelectsNothingAndWritesNothing) {
  PopupRig rig;
  // There are offers but no "currentAssignment", so the popup has no task to select.
  rig.control() = plist::Dictionary{{"assignments", plist::Dictionary{{"0x3d", offered(true)}, {"0x99", offered(false, 1)}}}};
  auto& popup = rig.open(3, 0x53, true);
  popup.populateAssignmentWithPosition({20, 20});
  rig.settle();
  EXPECT_EQ(rowTags(popup.assignmentTable()), (std::vector<std::uint32_t>{61, 153}));
  // The default task heads the list but is not selected in place of the missing one; -1 means no
  // selection.
  EXPECT_EQ(popup.assignmentTable()->selectedTag(), -1);
  EXPECT_FALSE(rig.control().contains("currentAssignment"));
  EXPECT_EQ(rig.delegate.updates, 0);
  EXPECT_FALSE(popup.view()->isHidden()) << "laid out and shown all the same";
}

// Laid out before it shows: the list's column and its rows are as wide as the list, on
// the first opening as on any other.
TEST(AssignmentPopupList, TheFirstOpeningLaysTheListOutAtItsFullWidth) {
  PopupRig rig;
  rig.control() = plist::Dictionary{
      {"currentAssignment", 61},
      {"assignments", plist::Dictionary{{"0x3d", offered(true)}, {"0x99", offered(false, 1)}, {"0x321", offered()}}}};
  auto& popup = rig.open(3, 0x53, true);
  popup.populateAssignmentWithPosition({20, 20});
  // Checked before settling on purpose: the width must come from populating itself and not from a
  // later layout pass.
  EXPECT_GT(popup.view()->width(), 200) << "its frame is set before it shows";
  rig.settle();
  CorvaneCategorizedRadioTableView* table = popup.assignmentTable();
  ASSERT_GT(table->width(), 200);
  EXPECT_GE(table->columnWidth(0), table->viewport()->width());
  // Rows without a cell widget are passed over; the others must fill the visible width of the
  // list.
  for (int row = 0; row < table->rowCount(); ++row)
    if (QWidget* cell = table->cellWidget(row, 0)) { EXPECT_GE(cell->width(), table->viewport()->width()) << row; }
}

TEST(AssignmentPopupList, ACategorisedListKeepsTheMergedOrderWithRecommendedFirst) {
  PopupRig rig;
  // The list gives 153, 61 and 801 in that order under one category, Navigation.
  rig.writeList("Buttons", {{"categoryName", "Navigation"},
                            {"tasks", plist::Value::array({"MultiPlatformBack", "Forward", "Copy"})}});
  rig.control() = plist::Dictionary{{"currentAssignment", 61}, {"assignmentList", "Buttons"}};
  auto& popup = rig.open(3, 0x53, true);
  // Set before populating, so that these entries are part of the rows built there. The recommended
  // 73 goes to the top despite its index of 4, and 5 goes to the bottom because its new category
  // has index -1.
  popup.setArrayAdditionalAssignments(
      {plist::Value::dict({{"category", "recommended"}, {"categoryIndex", 4}, {"taskId", 73},
                           {"localizedTaskName", "Plug-in keystroke"}, {"localizedCategoryName", "Suggested"}}),
       plist::Value::dict({{"category", "Plug-in"}, {"categoryIndex", -1}, {"taskId", 5},
                           {"localizedTaskName", "Next"}, {"localizedCategoryName", "Plug-in tools"}})});
  popup.populateAssignmentWithPosition({20, 20});
  // A categorised list keeps its own order: 61 is the current task but stays second in Navigation.
  EXPECT_EQ(rowTags(popup.assignmentTable()), (std::vector<std::uint32_t>{73, 153, 61, 801, 5}));
  std::vector<QString> headers;
  for (const auto& row : popup.assignmentTable()->contents())
    if (row.type == CorvaneCategorizedRadioTableView::kHeader) headers.push_back(row.string);
  EXPECT_EQ(headers, (std::vector<QString>{"Suggested", "Navigation", "Plug-in tools"}));
}

TEST(AssignmentPopupList, ACollapsedPopupOpensExpandedWhenItsTaskIsNotShort) {
  struct Case {
    std::int64_t current;
    bool onlyCurrent;
    bool expanded;
    std::vector<std::uint32_t> rows;
  };
  // 61 is the default and 153 is recommended, so both have a row in the collapsed popup. 801 has
  // priority 0 and a row only when expanded, so with 801 current the popup has to open expanded to
  // show its selection. Showing only the current task leaves one row and makes expanding needless.
  for (const Case& c : {Case{61, false, false, {61, 153}}, Case{801, false, true, {61, 153, 801}},
                        Case{801, true, false, {801}}}) {
    SCOPED_TRACE(c.current);
    PopupRig rig;
    rig.control() = plist::Dictionary{
        {"currentAssignment", c.current},
        {"assignments", plist::Dictionary{{"0x3d", offered(true)}, {"0x99", offered(false, 1)}, {"0x321", offered()}}}};
    auto& popup = rig.open();
    // Has to come before populating, where the rows and the expanded state are decided.
    popup.setOnlyShowCurrentTask(c.onlyCurrent);
    popup.populateAssignmentWithPosition({20, 20});
    EXPECT_EQ(popup.viewExpanded(), c.expanded);
    EXPECT_EQ(rowTags(popup.assignmentTable()), c.rows);
  }
}

TEST(AssignmentPopupChoice, AChoiceIsWrittenCopiedToMirroredControlsAndReportedOnce) {
  PopupRig rig;
  // Two controls are named as mirrors, but only 0x56 gets settings below; 0x57 is there to show
  // that copying does not create a control.
  rig.control() = plist::Dictionary{
      {"currentAssignment", 61},
      {"assignmentData", plist::Dictionary{{"0x3d", plist::Dictionary{{"name", "Forward"}}}}},
      {"replicateAssignmentToControlIds", plist::Value::array({0x56, 0x57})},
      {"assignments", plist::Dictionary{{"0x3d", offered(true)}, {"0x321", offered(false, 1)}}}};
  rig.control("0x56") = plist::Dictionary{{"currentAssignment", 61}};
  auto& popup = rig.open();
  popup.populateAssignmentWithPosition({20, 20});
  rig.settle();
  // Confirms that opening sent no update, so the 1 expected below belongs to the choice alone.
  ASSERT_EQ(rig.delegate.updates, 0);

  popup.assignmentTable()->setSelectedTag(801);
  popup.radioAction();
  EXPECT_EQ(rig.control().getInteger("currentAssignment"), 801);
  // One choice gives one update, although the settings of two controls were written.
  EXPECT_EQ(rig.delegate.updates, 1);
  EXPECT_EQ(rig.control("0x56").getInteger("currentAssignment"), 801);
  ASSERT_NE(rig.control("0x56").getDict("assignmentData"), nullptr);
  // All the task data is copied, not just that of the chosen task: what is compared here includes
  // the entry of 61, while the choice was 801.
  EXPECT_EQ(plist::Value(*rig.control("0x56").getDict("assignmentData")),
            plist::Value(*rig.control().getDict("assignmentData")));
  ASSERT_NE(rig.control("0x56").getDict("assignmentData"), nullptr);
  const plist::Dictionary* controls = rig.delegate.settings.getDict("controlIDPreferences");
  EXPECT_FALSE(controls->contains("0x57")) << "a control without settings receives nothing";

  // The copy is the mirror's own.
  rig.control().getDict("assignmentData");
  (*rig.control()["assignmentData"].asDict())["0x3d"].set("name", "changed");
  // The change was made two levels down, so this holds only if the copy shares no inner dictionary
  // with the source.
  EXPECT_EQ(rig.control("0x56").getDict("assignmentData")->getDict("0x3d")->getString("name"), "Forward");

  // The same row again changes nothing.
  rig.settle();
  // The table has to be usable again first, so that the unchanged count below is owed to the
  // repeated row and not to a move still going on.
  ASSERT_TRUE(popup.assignmentTable()->isEnabled());
  popup.radioAction();
  EXPECT_EQ(rig.delegate.updates, 1);
}

TEST(AssignmentPopupChoice, TaskParametersComeFromTheAgentsDefaultsOfThatTask) {
  PopupRig rig;
  // Gives 801 defaults of its own, whose name "copy" can be told from the "keystroke" of task 73
  // further down.
  rig.defaults[801] = plist::Dictionary{{"name", "copy"}};
  rig.control() = plist::Dictionary{
      {"currentAssignment", 61},
      {"assignments", plist::Dictionary{{"0x3d", offered(true)}, {"0x321", offered(false, 1)}, {"0x49", offered()}}}};
  auto& popup = rig.open();
  // Answers that no task has options, so that the task data checked below comes from this test's
  // own calls and not from an editor.
  popup.setConfigurableOptions([](std::int32_t) { return false; });
  popup.populateAssignmentWithPosition({20, 20});
  rig.settle();
  popup.assignmentTable()->setSelectedTag(801);
  popup.radioAction();
  // Choosing 801 fetched its defaults, and the popup keeps them. That makes the next read a real
  // check, since these kept values belong to another task.
  ASSERT_TRUE(popup.defaultAssignmentData());
  EXPECT_EQ(popup.defaultAssignmentData()->getString("name"), "copy");

  // Reading task 73's data makes it from task 73's defaults, not from Copy's fetched ones.
  bool seeded = false;
  // 73 has no stored data yet, so this read creates it from the defaults of 73 and reports that
  // through the last argument, which tells the caller that the settings were changed.
  const std::optional<plist::Value> key =
      popup.readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(73, "name", seeded);
  EXPECT_TRUE(seeded);
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, plist::Value("keystroke"));
  EXPECT_EQ(rig.defaultAsks[73], 1);
  // Reset by hand, so that false after the next call shows that the second read found the stored
  // data and made nothing.
  seeded = false;
  popup.readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(73, "keystroke", seeded);
  EXPECT_FALSE(seeded) << "made once";

  // A task the agent has no defaults for gets no data, and a write into it stores nothing.
  popup.setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(5, "x", 1);
  // Data keys have at least two hexadecimal digits, so task 5 would be stored as "0x05".
  EXPECT_FALSE(rig.control().getDict("assignmentData")->contains("0x05"));
  // The data of 73 was created by the read above, so this write has a place to go and lands under
  // "0x49".
  popup.setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(73, "keystroke", 14);
  EXPECT_EQ(rig.control().getDict("assignmentData")->getDict("0x49")->getInteger("keystroke"), 14);
}

TEST(AssignmentPopupEditor, TheKeystrokeEditorOpensBesideTheListAndTheFrameMovesToIt) {
  PopupRig rig;
  SteppedAnimationDriver& driver = rig.driver;
  rig.control() = plist::Dictionary{
      {"currentAssignment", 61},
      {"assignments", plist::Dictionary{{"0x3d", offered(true)}, {"0x49", offered(false, 1)}}}};
  auto& popup = rig.open();
  // Asks for a place too far to the right, so that the popup has to be moved back to fit the page.
  popup.populateAssignmentWithPosition({700, 40});
  driver.settle();
  EXPECT_EQ(popup.currentOptionsController(), nullptr);
  const QRect collapsed = popup.view()->geometry();
  EXPECT_EQ(collapsed.width(), 392);
  // With a page width of 900, a margin of 11 and a popup width of 392, the left edge is 497
  // instead of the 700 asked for.
  EXPECT_EQ(collapsed.x(), 900 - 11 - 392) << "kept inside the page";
  EXPECT_EQ(collapsed.y(), 40);
  EXPECT_FALSE(popup.animationInProgress());

  popup.assignmentTable()->setSelectedTag(73);
  popup.radioAction();
  driver.settle();
  ASSERT_NE(popup.currentOptionsController(), nullptr);
  EXPECT_EQ(popup.currentOptionsTaskId(), 73);
  const QSize editor = popup.currentOptionsController()->requiredOptionsViewSize();
  // The editor's own width plus 224 for the list beside it, so the expanded width follows the
  // editor.
  EXPECT_EQ(popup.view()->width(), editor.width() + 224);
  // QRect::right() is the left edge plus the width minus 1, which explains the extra 1. The right
  // edge stays where it was, at 888, so the popup grows to the left.
  EXPECT_EQ(popup.view()->geometry().right(), 900 - 11 - 1);
  EXPECT_EQ(popup.view()->y(), 40);
  EXPECT_EQ(popup.contentsMargins(), assignment::AssignmentPopupGeometry::Margins{}) << "the move has ended";
  EXPECT_FALSE(popup.animationInProgress());
  EXPECT_TRUE(popup.assignmentTable()->isEnabled());
  EXPECT_TRUE(rig.control().getDict("assignmentData")->contains("0x49")) << "the editor read its data";

  // Another task without an editor closes it.
  popup.assignmentTable()->setSelectedTag(61);
  popup.radioAction();
  driver.settle();
  EXPECT_EQ(popup.currentOptionsController(), nullptr);
  // Closing the editor brings the frame back to the width it had before the first choice.
  EXPECT_EQ(popup.view()->width(), 392);
  EXPECT_FALSE(popup.animationInProgress());
}

// The popup opens the editors of the registry it was made with, whatever the window's table
// holds: here the keystroke's class serves task 61, and task 73 has none.
TEST(AssignmentPopupEditor, TheEditorsComeFromTheRegistryThePopupWasMadeWith) {
  PopupRig rig;
  // This is the registry the popup is made with, so it has to be changed before rig.open().
  AssignmentOptionsControllerFactory& editors = rig.noAgent.optionEditors;
  // Copied by value, because the entry it comes from is removed on the next line.
  AssignmentOptionsEditorClass keystroke = *editors.findClassFromTid(73);
  editors.removeEditorClassForTaskId(73);
  // The class holds its task id as well, so it is changed to agree with the id it is registered
  // under.
  keystroke.taskId = 61;
  editors.registerEditorClassForTaskId(61, keystroke);
  // The current task is neither 61 nor 73, so both choices below are real changes.
  rig.control() = plist::Dictionary{
      {"currentAssignment", 0},
      {"assignments", plist::Dictionary{{"0x3d", offered(true)}, {"0x49", offered(false, 1)}}}};
  auto& popup = rig.open();
  popup.populateAssignmentWithPosition({700, 40});
  rig.settle();

  popup.assignmentTable()->setSelectedTag(73);
  popup.radioAction();
  rig.settle();
  EXPECT_EQ(popup.currentOptionsController(), nullptr) << "no class of 73 in the popup's registry";
  popup.assignmentTable()->setSelectedTag(61);
  popup.radioAction();
  rig.settle();
  // The cast gives null both when no editor is open and when it is of another kind, so one check
  // covers both.
  EXPECT_NE(dynamic_cast<KeystrokeAssignmentViewController*>(popup.currentOptionsController()), nullptr);
  EXPECT_EQ(popup.currentOptionsTaskId(), 61);
}

// Every switch between two tasks with editors in an open, expanded popup: the new task's
// editor shows whole beside the list at once (its field and, where it has one, its Browse
// button), and a task that opens something is assigned only once its field holds a target.
TEST(AssignmentPopupEditor, EachSwitchBetweenEditorsShowsTheNewEditorWholeAndAssignsOnlyACompleteTask) {
  struct Task {
    std::int32_t id;
    const char* key;
    bool opens;  // its editor is an open-target editor
  };
  const Task tasks[] = {{73, "0x49", false}, {607, "0x25f", true}, {69, "0x45", true}, {70, "0x46", true}, {71, "0x47", true}};
  for (const Task& from : tasks)
    for (const Task& to : tasks) {
      if (from.id == to.id) continue;
      SCOPED_TRACE(std::to_string(from.id) + " to " + std::to_string(to.id));
      PopupRig rig;
      for (const Task& t : tasks)
        if (t.opens) rig.defaults[t.id] = plist::Dictionary{{"name", "open"}, {t.id == 71 ? "URL" : "path", ""}};
      plist::Dictionary offeredTasks{{"0x3d", offered(true)}};
      std::int64_t priority = 0;
      // Priorities run from 1 to 5, because 0 would mean not recommended.
      for (const Task& t : tasks) offeredTasks.set(t.key, offered(false, ++priority));
      rig.control() = plist::Dictionary{{"currentAssignment", 61}, {"assignments", offeredTasks}};
      auto& popup = rig.open();
      popup.populateAssignmentWithPosition({200, 40});
      rig.settle();
      rig.page.show();
      // The first task chosen and, where it opens something, given a target.
      const auto choose = [&](const Task& t) {
        popup.assignmentTable()->setSelectedTag(t.id);
        popup.radioAction();
        rig.settle();
      };
      // A fatal assertion here leaves only the lambda, which must return void for it to compile.
      // Setting the text is followed by updateSettings(), which stores the target and completes
      // the task.
      const auto fill = [&](const Task& t) {
        auto* editor = dynamic_cast<OpenActionViewController*>(popup.currentOptionsController());
        ASSERT_NE(editor, nullptr);
        editor->pathEntryTextFieldOutlet()->setText(t.id == 71 ? "https://example.test/" : "/tmp/made-up target");
        editor->updateSettings();
      };
      choose(from);
      if (from.opens) fill(from);
      // The first task has to be truly assigned before the switch; otherwise the later check that
      // it stayed would mean nothing.
      ASSERT_EQ(rig.control().getInteger("currentAssignment"), from.id);
      // Taken after the first task is complete, so that only updates caused by the switch are
      // counted.
      const int updates = rig.delegate.updates;

      choose(to);
      ASSERT_EQ(popup.currentOptionsTaskId(), to.id);
      QWidget* view = popup.currentOptionsController()->view();
      EXPECT_FALSE(view->isHidden());
      // The view's geometry is in its parent's coordinates and rect() starts at 0, 0, so the test
      // relies on the editor lying directly in the contents view.
      EXPECT_TRUE(popup.contentsView()->rect().contains(view->geometry())) << "the editor lies outside the popup";
      // What a person works with lies whole inside the editor's shown part.
      std::vector<QWidget*> controls;
      auto* editor = dynamic_cast<OpenActionViewController*>(popup.currentOptionsController());
      if (editor) {
        controls.push_back(editor->pathEntryTextFieldOutlet());
        // The editor of 71 takes a web address and is not asked for a Browse button.
        if (to.id != 71) controls.push_back(editor->browseButton());
      } else if (auto* keystroke = dynamic_cast<KeystrokeAssignmentViewController*>(popup.currentOptionsController())) {
        controls.push_back(keystroke->textFieldOutlet());
      }
      // Fails if the editor is neither of the two known kinds, as the loop below would then check
      // nothing.
      ASSERT_FALSE(controls.empty()) << "an editor of another kind";
      for (QWidget* control : controls) {
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->isHidden()) << control->objectName().toStdString();
        EXPECT_TRUE(view->rect().contains(control->geometry()))
            << control->objectName().toStdString() << " is cut: the editor is " << view->width() << "x" << view->height();
      }
      if (!to.opens) {
        // The keystroke task needs no target and is assigned by the choice itself, so nothing is
        // left to fill in.
        EXPECT_EQ(rig.control().getInteger("currentAssignment"), to.id);
        continue;
      }
      EXPECT_EQ(rig.control().getInteger("currentAssignment"), from.id) << "assigned without a target";
      EXPECT_EQ(rig.delegate.updates, updates) << "the page was told of a task without a target";
      fill(to);
      EXPECT_EQ(rig.control().getInteger("currentAssignment"), to.id);
      // Exactly one update after the target is given, none of it from the earlier choice.
      EXPECT_EQ(rig.delegate.updates, updates + 1);
    }
}

}  // namespace
}  // namespace prefpane::testing
