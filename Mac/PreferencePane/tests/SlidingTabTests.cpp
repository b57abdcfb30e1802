// The sliding tab page base on a stepped animation clock: the steps of a tab change and
// their order, their durations, the side picture's place per tab, a page coming back on
// its first tab with near-instant steps, the background controls while a popup is open,
// and the text of a control's assignment.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/Pages/PageFades.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TestPageViews.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"

namespace prefpane::testing {
namespace {

// Runs tab changes on a four-tab page while the tests move the time by hand. A click starts a
// change, the page calls the recorder at its steps, and each call adds a string to one list that
// the tests compare whole, so a missing, extra or misplaced step shows. The fixture holds the
// clock, the recorder and the page together and loads the view first, since clicks and checks work
// on its widgets. The assignment tests reuse that page: they attach a text table to its view, give
// the page a settings dictionary and read back the text of one control.
class StepRecorder : public SlidingTabBaseViewControllerDelegate {
 public:
  std::vector<std::string> steps;
  void tabTransitionWillBegin(std::int64_t i) override { steps.push_back("willBegin " + std::to_string(i)); }
  void currentTabViewDidFadeOutGoingToIndex(std::int64_t i) override {
    steps.push_back("didFadeOut " + std::to_string(i));
  }
  void interstitialSlideAnimationDidComplete() override { steps.push_back("slid"); }
  void nextTabViewDidFadeIn() override { steps.push_back("didFadeIn"); }
  void tabTransitionWillEnd(std::int64_t i) override { steps.push_back("willEnd " + std::to_string(i)); }
};

// A four-tab page whose side picture stands 100 points further right on each tab.
class TabPage final : public SlidingTabBaseViewController {
 public:
  using SlidingTabBaseViewController::SlidingTabBaseViewController;
  // Gives 50, 150, 250 and 350 for tabs 0 to 3, so the picture's x alone tells which tab's place
  // it has reached.
  double imageLeadingSpaceForTabIndex(std::int64_t index) override { return 50.0 + 100.0 * static_cast<double>(index); }
  void travexTabOpenStateChanged(bool open) override { travexStates.push_back(open); }
  QWidget* appSpecificSettingsButton() const override { return appButton; }
  std::vector<bool> travexStates;
  // The view is the parent of both controls and owns them. These pointers are null until loadNib
  // has run and become null again when the view deletes its children.
  QPointer<QPushButton> appButton;
  QPointer<QCheckBox> checkbox;

 protected:
  QWidget* loadNib() override {
    QWidget* view = makeTabbedPageView(*this, "TabPage", 4);
    appButton = new QPushButton("Applications", view);
    checkbox = new QCheckBox("Low battery", view);
    return view;
  }
};

// The two product ids take different names for the same task: the second one reads as a trackball
// in the assignment tests.
FixedPageClass tabPageClass{{"TabPage", {0x4082, 0x6B01D}, {}, 1, {}, {}}};

class SlidingTabs : public ::testing::Test {
 protected:
  SlidingTabs() {
    page.view();
    page.setSlidingDelegate(&recorder);
  }
  // Clicks a tab as the user does: the row sends its action on the next turn.
  void clickTab(int index) {
    page.clickOnButtonRow(index);
    // Moving by 0 ms turns the event loop but spends no time, so the change has begun and its
    // fade-out still has its full length ahead.
    driver.advanceBy(0);
  }
  // Runs a whole change at full length (each step starts its animation on a later turn).
  void settle() { driver.settle(); }
  int sideX() const { return page.sideDeviceImage->x(); }
  double tabOpacity() const { return PageFades::opacity(page.tabViewOutlet); }
  std::shared_ptr<PrefDeviceModel> model = std::make_shared<PrefDeviceModel>();
  SteppedAnimationDriver driver;
  StepRecorder recorder;
  NoAgentLink noAgent;
  // Declared last on purpose: it is built from the model and the services above it, and it is
  // destroyed before them and before the recorder it reports to.
  TabPage page{"TabPage", 0x4082, model, tabPageClass, noAgent.services};
};

TEST_F(SlidingTabs, AChangeFadesOutSlidesThePictureAndFadesInTellingTheDelegateInOrder) {
  page.prepareInitialTabAtIndex(0);
  EXPECT_EQ(sideX(), 50) << "tab 0's place, without animation";
  clickTab(1);
  EXPECT_EQ(recorder.steps, (std::vector<std::string>{"willBegin 1"}));
  // The page's own index moves on at the click, while the tab view keeps the old tab until the
  // slide is over. During a change the two differ.
  EXPECT_EQ(page.currentTabIndex, 1);
  EXPECT_TRUE(page.buttonRowViewOutlet->tabs()[0]->invisiblyDisabled()) << "the row waits during the change";
  EXPECT_EQ(page.tabViewOutlet->currentIndex(), 0) << "the old tab fades out first";

  // One millisecond short of the end, then the last one: the pair of moves pins the duration from
  // both sides.
  driver.advanceBy(199);
  EXPECT_EQ(recorder.steps.size(), 1u) << "the fade-out lasts 0.2 s";
  EXPECT_LT(tabOpacity(), 0.1);
  driver.advanceBy(1);
  EXPECT_EQ(recorder.steps, (std::vector<std::string>{"willBegin 1", "didFadeOut 1"}));
  EXPECT_DOUBLE_EQ(tabOpacity(), 0.0);

  driver.advanceBy(200);
  EXPECT_GT(sideX(), 50);
  EXPECT_LT(sideX(), 150) << "half way through the 0.4 s slide";
  driver.advanceBy(200);
  EXPECT_EQ(sideX(), 150);
  // Despite its name, willEnd is told as the slide ends, with the fade-in still to play. The last
  // call of an animated change is didFadeIn.
  EXPECT_EQ(recorder.steps,
            (std::vector<std::string>{"willBegin 1", "didFadeOut 1", "slid", "willEnd 1"}));
  // The tab is swapped while the opacity is 0, so the old tab is not seen jumping to the new one.
  EXPECT_EQ(page.tabViewOutlet->currentIndex(), 1);
  EXPECT_FALSE(page.buttonRowViewOutlet->tabs()[0]->invisiblyDisabled()) << "the row takes clicks again";

  // The fade-in takes 200 ms as well, which makes 200 + 400 + 200 = 800 ms for a full change.
  driver.advanceBy(199);
  EXPECT_EQ(recorder.steps.size(), 4u);
  driver.advanceBy(1);
  EXPECT_EQ(recorder.steps.back(), "didFadeIn");
  EXPECT_DOUBLE_EQ(tabOpacity(), 1.0) << "kept at its end";
}

TEST_F(SlidingTabs, TheCrossComputerTabIsTheThird) {
  // Index 2 is entered twice and left once to each side, so both directions of the state are seen.
  const std::pair<int, bool> clicks[] = {{2, true}, {1, false}, {2, true}, {0, false}};
  for (const auto& [tab, open] : clicks) {
    SCOPED_TRACE(tab);
    clickTab(tab);
    EXPECT_EQ(page.currentTabIndex, tab);
    ASSERT_FALSE(page.travexStates.empty());
    // Checked before the change has settled: the state is reported at the start of the change, not
    // once the new tab is visible.
    EXPECT_EQ(page.travexStates.back(), open);
    // The row takes no clicks during a change, so each one has to finish before the next click.
    settle();
  }
  // One report for each click, with none added while the changes ran out.
  EXPECT_EQ(page.travexStates.size(), 4u);
}

TEST_F(SlidingTabs, APageSlidingOnAtTab3ComesBackOnTab0WithNearInstantSteps) {
  clickTab(3);
  settle();
  ASSERT_EQ(page.tabViewOutlet->currentIndex(), 3);
  // Tab 3 has its picture at 50 + 3 * 100 = 350.
  ASSERT_EQ(sideX(), 350);
  recorder.steps.clear();

  // Null stands for no page before this one. The return to tab 0 is an ordinary change with all
  // its steps, only shortened, so the delegate still hears each of them.
  page.viewWillSlideOnScreenFromController(nullptr);
  EXPECT_TRUE(page.animationsDisabled());
  driver.advanceBy(0);
  EXPECT_EQ(recorder.steps, (std::vector<std::string>{"willBegin 0"}));
  // Each near-instant step needs a move of its own, because the next animation joins the clock
  // only in the event turns at the start of the following call.
  driver.advanceBy(10);
  EXPECT_EQ(recorder.steps.back(), "didFadeOut 0") << "0.01 s fade-out";
  driver.advanceBy(10);
  EXPECT_EQ(sideX(), 50) << "0.01 s slide";
  EXPECT_EQ(page.tabViewOutlet->currentIndex(), 0);
  // The flag is already down here, before the last 10 ms are played. The fade-in still runs short,
  // so its length was settled before the flag was cleared.
  EXPECT_FALSE(page.animationsDisabled()) << "cleared by the fade-in";
  driver.advanceBy(10);
  EXPECT_EQ(recorder.steps.back(), "didFadeIn") << "0.01 s fade-in";

  recorder.steps.clear();
  clickTab(1);
  driver.advanceBy(10);
  // After 10 ms a shortened fade-out would be over and didFadeOut recorded. Its absence shows that
  // the flag did not leak into this change.
  EXPECT_EQ(recorder.steps, (std::vector<std::string>{"willBegin 1"})) << "the next change runs at full length";

  recorder.steps.clear();
  settle();
  page.viewWillSlideOnScreenFromController(nullptr);
  // A second return from another tab, to show that the flag is set anew each time. Four moves
  // cover the three short steps with one to spare, while at full length the tab would be swapped
  // only after 600 ms.
  for (int i = 0; i < 4; ++i) driver.advanceBy(10);
  EXPECT_EQ(page.tabViewOutlet->currentIndex(), 0);
}

TEST_F(SlidingTabs, APageOnTab0SlidesOnWithoutAChange) {
  page.viewWillSlideOnScreenFromController(nullptr);
  settle();
  EXPECT_TRUE(recorder.steps.empty());
  // No change runs here, so no fade-in would come to clear the flag. Left set, it would shorten
  // the user's next change.
  EXPECT_FALSE(page.animationsDisabled());
}

TEST_F(SlidingTabs, WithoutTabViewOrSidePictureTheChangeStillEnds) {
  // Without the picture there is nothing to slide, but the slide's completion must still be told,
  // as the steps after it hang on it.
  delete page.sideDeviceImage.data();
  clickTab(2);
  driver.advanceBy(200);
  // All of this is there after the 200 ms of the fade-out alone: the 400 ms of the slide are
  // skipped, not waited for.
  EXPECT_EQ(recorder.steps, (std::vector<std::string>{"willBegin 2", "didFadeOut 2", "slid", "willEnd 2"}));
  driver.advanceBy(200);
  EXPECT_EQ(recorder.steps.back(), "didFadeIn");
  EXPECT_EQ(page.tabViewOutlet->currentIndex(), 2);

  delete page.tabViewOutlet.data();
  recorder.steps.clear();
  clickTab(1);
  // Here didFadeIn comes before willEnd, the reverse of the animated order: with no tab view the
  // fade-in completes as soon as it is started, before the end of the change is told.
  EXPECT_EQ(recorder.steps, (std::vector<std::string>{"willBegin 1", "didFadeOut 1", "slid", "didFadeIn", "willEnd 1"}))
      << "with nothing to animate every step runs at once";
}

TEST(SlidingTabPage, APageGoneDuringAChangeEndsIt) {
  SteppedAnimationDriver driver;
  StepRecorder recorder;
  NoAgentLink noAgent;
  // Held by pointer, not by the fixture, so that the test can destroy it in mid-change. The
  // driver, the recorder and the services are declared earlier and outlive it.
  auto page = std::make_unique<TabPage>("TabPage", 0x4082, std::make_shared<PrefDeviceModel>(), tabPageClass,
                                        noAgent.services);
  page->view();
  page->setSlidingDelegate(&recorder);
  page->clickOnButtonRow(1);
  // Half way through the 200 ms fade-out, so an animation is running when the page goes.
  driver.advanceBy(100);
  page.reset();
  // Another 1000 ms, more than the 700 ms that were left of the change, so any late step would
  // have had time to reach the recorder.
  for (int i = 0; i < 10; ++i) driver.advanceBy(100);
  EXPECT_EQ(recorder.steps, (std::vector<std::string>{"willBegin 1"}));
}

TEST_F(SlidingTabs, BackgroundControlsFollowAnOpenPopupButTheProfileButtonStays) {
  page.setBackgroundUIElementsEnabled(false);
  EXPECT_TRUE(page.uiIsDisabled());
  EXPECT_FALSE(page.checkbox->isEnabled());
  // The page hands out this button through appSpecificSettingsButton, which exempts it. The
  // checkbox beside it in the same view has no such exemption and is disabled.
  EXPECT_TRUE(page.appButton->isEnabled());
  EXPECT_TRUE(page.buttonRowViewOutlet->tabs()[1]->invisiblyDisabled());
  page.setBackgroundUIElementsEnabled(true);
  EXPECT_FALSE(page.uiIsDisabled());
  EXPECT_TRUE(page.checkbox->isEnabled());
  EXPECT_FALSE(page.buttonRowViewOutlet->tabs()[1]->invisiblyDisabled());
}

// Localized task names from a table of the test's own.
class TaskNames final : public corv::ui::UIStrings {
 public:
  // Keys outside this short list give no text, which lets a test see the fallback to the bare key.
  std::optional<QString> XlocalizedStringForKey(const QString& key, const QString&) const override {
    if (key == "Calculator") return QString("Calculator");
    if (key == "TrackballSensitivity") return QString("Trackball speed");
    if (key == "MouseSensitivity") return QString("Pointer speed");
    return std::nullopt;
  }
  QString brandedString(const QString& text) const override { return text; }
  QString brandName(bool) const override { return "Corvane"; }
  QString localeIdentifier() const override { return "en_US"; }
  std::optional<QString> hex(const QColor&) const override { return std::nullopt; }
};

class AssignmentTexts : public SlidingTabs {
 protected:
  // The page's window is handed the table.
  void SetUp() override { corv::ui::UIStrings::attach(*page.view(), std::make_shared<TaskNames>()); }
  static plist::Dictionary assigned(std::int64_t task, plist::Value data = {}) {
    plist::Dictionary entry{{"currentAssignment", plist::Value(task)}};
    // The data sits one level down, under the task's id in hex: 0x0a is task 10. Without data the
    // whole entry is left out, as for task 601 below.
    if (!data.isNull()) entry.set("assignmentData", plist::Value::dict({{"0x0a", data}}));
    return plist::Dictionary{{"controlIDPreferences", plist::Value::dict({{"0x05", plist::Value(entry)}})}};
  }
};

// An editor class that answers only these descriptions of its task.
AssignmentOptionsEditorClass describing(std::string name, AssignmentOptionsEditorClass::Describe standard,
                                        AssignmentOptionsEditorClass::DescribeInTexts custom) {
  // A description left empty means that the editor offers no such text, and the control's text is
  // then put together without it.
  AssignmentOptionsEditorClass editor;
  editor.name = std::move(name);
  editor.standardDescriptionTextForAssignmentData = std::move(standard);
  editor.customDescriptionTextForAssignmentData = std::move(custom);
  return editor;
}

TEST_F(AssignmentTexts, NameCustomTextAndStandardDescription) {
  AssignmentOptionsControllerFactory& editors = noAgent.optionEditors;  // the page's own
  page.dictPreferences = assigned(0x0A, plist::Value::dict({{"custom", "Ctrl+K"}}));
  // Task 0x0A is 10, whose name key is "Calculator". The custom text in the data is ignored until
  // an editor can read it.
  EXPECT_EQ(page.getControlIDAssignment(0x05), "Calculator") << "no editor";

  editors.registerEditorClassForTaskId(0x0A, describing("NoTexts", {}, {}));
  EXPECT_EQ(page.getControlIDAssignment(0x05), "Calculator") << "an editor without custom text";

  // Registering for the same task id again replaces the earlier editor, so each block below sees
  // only its own.
  editors.registerEditorClassForTaskId(
      0x0A, describing("Custom", {}, [](const plist::Value* data, const corv::ui::UIStrings&,
                                     const PaneResources&) -> std::optional<std::string> {
        // The editor is given the dictionary stored under the task's hex key, not the whole
        // assignment. The custom text is joined to the task's name with " : ".
        const plist::Dictionary* d = data ? data->asDict() : nullptr;
        return d ? d->getString("custom") : std::string();
      }));
  EXPECT_EQ(page.getControlIDAssignment(0x05), "Calculator : Ctrl+K");
  EXPECT_EQ(page.customControlIDTaskDescription(0x05), "Ctrl+K");

  // The custom text is written in the texts of the page's window.
  editors.registerEditorClassForTaskId(
      0x0A, describing("InTheWindowsTexts", {}, [](const plist::Value*, const corv::ui::UIStrings& texts, const PaneResources&) {
        // The key belongs to a different task on purpose: only the table attached to the view
        // answers it with "Pointer speed".
        return texts.XlocalizedStringForKey("MouseSensitivity", "Tasks").value_or("not the window's").toStdString();
      }));
  EXPECT_EQ(page.customControlIDTaskDescription(0x05), "Pointer speed");

  editors.registerEditorClassForTaskId(
      0x0A,
      describing("Standard", [](const plist::Value*, const PaneResources&) -> std::optional<std::string> {
        return "Open the calculator";
      }, {}));
  // A standard description replaces the task's name instead of following it, and without custom
  // text no separator is added.
  EXPECT_EQ(page.getControlIDAssignment(0x05), "Open the calculator");

  // Both descriptions are asked in the resources the page was made with.
  std::vector<const PaneResources*> asked;
  editors.registerEditorClassForTaskId(
      0x0A, describing(
                "InThePagesResources",
                [&](const plist::Value*, const PaneResources& resources) -> std::optional<std::string> {
                  asked.push_back(&resources);
                  return "standard";
                },
                [&](const plist::Value*, const corv::ui::UIStrings&, const PaneResources& resources) {
                  asked.push_back(&resources);
                  return std::optional<std::string>("custom");
                }));
  EXPECT_EQ(page.getControlIDAssignment(0x05), "standard : custom");
  // Compares addresses, not contents: an equal copy of the resources would fail. Two entries also
  // show that one reading asks each description once.
  EXPECT_EQ(asked, (std::vector<const PaneResources*>{&noAgent.services.resources, &noAgent.services.resources}));
}

TEST_F(AssignmentTexts, TrackballProductsNameTheirTasksAsATrackball) {
  TabPage trackball{"TabPage", 0x6B01D, model, tabPageClass, noAgent.services};
  // This second page has a view of its own, so the table attached in SetUp does not reach it.
  corv::ui::UIStrings::attach(*trackball.view(), std::make_shared<TaskNames>());
  trackball.dictPreferences = assigned(601);
  page.dictPreferences = assigned(601);
  EXPECT_EQ(trackball.getControlIDAssignment(0x05), "Trackball speed");
  EXPECT_EQ(page.getControlIDAssignment(0x05), "Pointer speed");
}

TEST_F(AssignmentTexts, MalformedEntriesReadAsNoTaskAndNeverAsANumberMadeUp) {
  // Each case goes wrong one level deeper: no controls, controls that are text, an entry that is
  // text, then a task id of the wrong type. Read loosely, the string "10" would name the
  // Calculator and true would become task 1.
  const plist::Dictionary cases[] = {
      {},
      {{"controlIDPreferences", plist::Value("not a dictionary")}},
      {{"controlIDPreferences", plist::Value::dict({{"0x05", "text"}})}},
      {{"controlIDPreferences", plist::Value::dict({{"0x05", plist::Value::dict({{"currentAssignment", "10"}})}})}},
      {{"controlIDPreferences", plist::Value::dict({{"0x05", plist::Value::dict({{"currentAssignment", true}})}})}},
  };
  for (const plist::Dictionary& settings : cases) {
    SCOPED_TRACE(plist::Value(settings).describe());
    page.dictPreferences = settings;
    EXPECT_EQ(page.getControlIDAssignment(0x05), "TaskNone") << "task 0, named by its key without a text";
  }
}

}  // namespace
}  // namespace prefpane::testing
