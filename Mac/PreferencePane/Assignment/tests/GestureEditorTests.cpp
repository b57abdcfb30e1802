// The gesture button editor and the custom gesture editor on a host of the tests' own:
// the sets offered and what their directions show, the custom set's directions with their
// own tasks and editors, the settings fragment, and the clean-up when the custom set is
// left.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <linux/input-event-codes.h>

#include <fstream>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Gestures/AssignmentOptionsGestureEnableController.h"
#include "Mac/PreferencePane/Assignment/Gestures/GestureSettings.h"
#include "Mac/PreferencePane/Assignment/tests/EditorHost.h"
#include "Mac/PreferencePane/Assignment/tests/GrantedKeyboardGrabs.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/desktop/Launcher.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

// The control the editors are made for. The settings map it ("0xc3") to a second id, the settings
// control, and the sets are stored under that id, so the tests look for entries under 0xC4 or
// 20303 and not under this one.
constexpr std::int32_t kGestureButton = 0xC3;

// Both the fixture and the expected values are built here, so a whole entry can be compared with
// == instead of key by key.
plist::Dictionary keystrokeData(std::int64_t key) {
  return plist::Dictionary{{"keystroke", key}, {"modifiers", plist::Array{}}, {"name", "keystroke"}};
}

// A direction of the custom set, as the agent's defaults leave it: its task and an entry
// for the keystroke task.
plist::Value customDirection(std::int64_t task, std::int64_t key = 0) {
  // The key "0x49" is task 73 in hex. The entry is there whatever the current task is, so a
  // direction set to 153 still carries keystroke data that does not belong to its task.
  return plist::Value::dict({{"currentAssignment", task},
                             {"assignmentData", plist::Value::dict({{"0x49", keystrokeData(key)}})}});
}

// A gesture control's settings: the sets in their order (406 too for the Fn gesture), the
// stored set, and the custom set's directions and offered tasks.
plist::Dictionary gestureSettings(std::int32_t settingsId, std::int64_t current, bool withDisabled = false) {
  // Set ids are keys in hex: 0x190 is 400 and 0x194 is 404. 0x192 (order 3) is written before
  // 0x191 (order 2), and the expected 400, 401, 402 follow the "order" values.
  plist::Dictionary sets{{"0x190", plist::Value::dict({{"order", 1}})}, {"0x192", plist::Value::dict({{"order", 3}})},
                         {"0x191", plist::Value::dict({{"order", 2}})}, {"0x193", plist::Value::dict({{"order", 4}})},
                         {"0x194", plist::Value::dict({{"order", 5}})}};
  // Each direction's current task is also among the offered ones: 73 is "0x49", 153 is "0x99", 61
  // is "0x3d" and 0 is "0x00". Up is the one direction whose current task is the keystroke, with
  // key 14; down and button have task 0.
  plist::Dictionary custom{
      {"order", 6},
      {"currentAssignments", plist::Dictionary{{"up", customDirection(73, 14)}, {"down", customDirection(0)},
                                               {"left", customDirection(153)}, {"right", customDirection(61)},
                                               {"button", customDirection(0)}}},
      {"assignments", plist::Dictionary{{"0x49", plist::Value::dict({})},
                                        {"0x99", plist::Value::dict({{"default", true}})},
                                        {"0x3d", plist::Value::dict({})},
                                        {"0x00", plist::Value::dict({{"last", true}})}}}};
  sets.set("0x1f4", custom);
  // 0x196 is 406. Its order of 7 puts it behind the custom set, which has 6.
  if (withDisabled) sets.set("0x196", plist::Value::dict({{"order", 7}}));
  char key[16];
  // The preferences are keyed by lower-case hex: 0xC4 gives "0xc4" and 20303 gives "0x4f4f".
  // Sixteen bytes hold the longest result, "0x" with eight digits and the terminator.
  std::snprintf(key, sizeof key, "0x%02x", settingsId);
  return plist::Dictionary{
      {"ControlIDToGestureSettingsControlID", plist::Dictionary{{"0xc3", settingsId}}},
      {"controlIDPreferences",
       plist::Dictionary{{key, plist::Dictionary{{"currentAssignment", current}, {"assignments", sets}}}}}};
}

// Tests keep the editors from make() as locals, so they go before the host, the services and the
// model they were made with. The editors of one test share a single host and model: a later make()
// replaces the settings an earlier editor works on.
class GestureEditors : public ::testing::Test {
 protected:
  std::unique_ptr<AssignmentOptionsGestureEnableController> make(std::int32_t settingsId, std::int64_t current,
                                                                 bool withDisabled = false) {
    // The settings are replaced as a whole, so nothing an earlier editor stored in the host
    // reaches the next one.
    host.settings = gestureSettings(settingsId, current, withDisabled);
    // The members are filled by position, so a change to the order of EditorServices must be
    // followed here. The resources pointer is read at this moment; a derived fixture has to set
    // its own before it calls make().
    const EditorServices services{noAgent.link,          noAgent.keyboardGrabs, noAgent.pluginTexts, *resources, nullptr,
                                  noAgent.optionEditors, noAgent.recorded.links, noAgent.packedLayouts, noAgent.loop};
    auto editor = std::make_unique<AssignmentOptionsGestureEnableController>(model, kGestureButton, services);
    // The editor's view stands for the popup it is shown in, inside the window.
    corv::ui::UIStrings::attach(*editor->view(), installedControlTexts());
    // The settings reach the editor through its delegate, as the constructor is not given them.
    // The delegate therefore has to be in place before populateContents().
    editor->setDelegate(&host);
    editor->populateContents();
    return editor;
  }
  // The id a radio button has in its group is the number of its set, so this gives the sets in the
  // order of the buttons.
  static std::vector<int> tags(const AssignmentOptionsGestureEnableController& editor) {
    std::vector<int> out;
    for (QRadioButton* r : editor.radios()) out.push_back(r->group()->id(r));
    return out;
  }
  // Clicks near the left edge at half height, where the button's indicator is, since a click in
  // empty space beside a short text might not count. A set that is not offered is passed over
  // silently, so a test has to check the result of its pick.
  static void pick(AssignmentOptionsGestureEnableController& editor, int set) {
    for (QRadioButton* r : editor.radios())
      if (r->group()->id(r) == set) QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(4, r->height() / 2));
  }
  EditorHost host;
  NoAgentLink noAgent;
  const PaneResources* resources = &keylessResources();  // the editors' pictures and texts
  // Shared by the editors of a test. A test that needs certain UI properties sets them before
  // make().
  std::shared_ptr<PrefDeviceModel> model = std::make_shared<PrefDeviceModel>();
};

TEST_F(GestureEditors, TheSetsInTheirOrderAndTheStoredOneSelected) {
  auto editor = make(0xC4, 402);
  EXPECT_EQ(editor->settingsControlid(), 0xC4);
  EXPECT_EQ(tags(*editor), (std::vector<int>{400, 401, 402, 403, 404, 500}));
  EXPECT_EQ(editor->selectedSet(), 402);
  // The view is not shown in these tests, so isVisible() would be false in any case. isVisibleTo()
  // tells whether the button would show if the view did.
  EXPECT_FALSE(editor->customizeButtonOutlet()->isVisibleTo(editor->view()));
  auto fn = make(20303, 406, true);
  // The six sets and 406, which comes last by its order of 7.
  EXPECT_EQ(tags(*fn).size(), 7u);
  EXPECT_EQ(tags(*fn).back(), 406);
}

TEST_F(GestureEditors, WhatTheDirectionsOfAPickedSetShow) {
  // An empty upLabel means that the label is not checked: for the custom set it depends on the
  // keystroke's text.
  struct Case {
    int set;
    std::string upLabel;
    std::string upImage;
    bool customize;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {406, resources->XlocalizedStringForKey("ChoiceDisabled"), "UpArrow", false, {}},
      {401, resources->XlocalizedStringForKey("VolumeControl"), "UpArrow_Selected", false, {"MediaControlGesture"}},
      {500, "", "UpArrow_Selected", true, {"CustomGesture"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    // Each case starts from 400, which is none of the picked sets, so every pick is a real change.
    auto editor = make(20303, 400, true);
    // Set to zero after make(), so that updates made while the editor was filled do not count.
    host.updates = 0;
    pick(*editor, c.set);
    EXPECT_EQ(editor->selectedSet(), c.set);
    EXPECT_EQ(gestures::gestureEntry(host.settings, 20303)->getInteger("currentAssignment"), c.set);
    // One update for a pick that starts from a preset. Leaving the custom set takes two, as a
    // later test shows.
    EXPECT_EQ(host.updates, 1);
    EXPECT_EQ(editor->directionImage("up"), c.upImage);
    if (!c.upLabel.empty()) {
      EXPECT_EQ(editor->directionLabel("up")->text().toStdString(), c.upLabel);
    }
    // The fixture gives the custom set's button direction task 0, so its indicator is the plain
    // one; its up has task 73 and so shows the selected arrow.
    EXPECT_EQ(editor->buttonIndicatorImage(), c.set == 500 ? "ButtonCircle" : "ButtonCircle_Selected");
    EXPECT_EQ(editor->customizeButtonOutlet()->isVisibleTo(editor->view()), c.customize);
    EXPECT_EQ(editor->gestureEvents(), c.events);
  }
}

// Reads the custom set twice, first as labels and pictures, then as the fragment the editor hands
// out. A preset's fragment is compared at the end to show that it carries no directions.
TEST_F(GestureEditors, TheCustomSetShowsEachDirectionsOwnTaskAndItsParameters) {
  auto editor = make(0xC4, 500);
  const std::string up = editor->directionLabel("up")->text().toStdString();
  EXPECT_NE(up.find(": \n"), std::string::npos) << up << ": the keystroke on its own line";
  EXPECT_EQ(editor->directionImage("down"), "DownArrow") << "no task";
  EXPECT_EQ(editor->directionImage("left"), "LeftArrow_Selected");
  EXPECT_TRUE(editor->customizeButtonOutlet()->isVisibleTo(editor->view()));

  // The fragment of the custom set: the five directions with their current task's data only.
  const std::optional<plist::Dictionary> fragment = editor->additionalAssignmentSettings();
  ASSERT_TRUE(fragment);
  // The pointers taken from here on point into the fragment, which is a value of its own. Making
  // the second editor below replaces the host's settings without touching it.
  const plist::Value* entry = fragment->getDict("controlIDPreferences")->get("0xc4");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->get("currentAssignment")->integerOr(0), 500);
  const plist::Value* directions = entry->get("assignments")->get("0x1f4")->get("currentAssignments");
  EXPECT_EQ(directions->size(), 5u);
  // Up's current task is 73, so its "0x49" entry is the one that is kept, with key 14 unchanged.
  EXPECT_EQ(*directions->get("up")->get("assignmentData"), plist::Value::dict({{"0x49", keystrokeData(14)}}));
  // Left's current task is 153 (0x99) while the one entry it holds is for 0x49. That entry is left
  // out and an empty dictionary remains.
  EXPECT_EQ(directions->get("left")->get("assignmentData")->size(), 0u) << "Back has no data of its own";
  // For a preset the fragment is just the number of the set. The host still holds the custom
  // directions, so the exact comparison shows that they are left out.
  auto preset = make(0xC4, 401);
  EXPECT_EQ(*preset->additionalAssignmentSettings(),
            plist::Dictionary({{"controlIDPreferences", plist::Value::dict({{"0xc4", plist::Value::dict({{"currentAssignment", 401}})}})}}));
}

TEST_F(GestureEditors, LeavingTheCustomSetLetsEachDirectionsClassUndoItsTask) {
  // The editor asks the registry it was made with (the window's own has no such class).
  AssignmentOptionsControllerFactory& registry = noAgent.optionEditors;
  // Filled by the callback below with the key of each keystroke that is undone, in the order of
  // the calls.
  std::vector<std::int64_t> undone;
  // A copy of the registered class, so that everything but the undo callback stays as it was.
  AssignmentOptionsEditorClass undoing = *registry.findClassFromTid(73);
  // The callback holds the local list by reference while the registry belongs to the fixture, so
  // the editors that may call it must be gone before the test body ends. The control it is given
  // is the settings control 0xC4, not the button 0xC3.
  undoing.unassignActionWithAssignmentData = [&](const plist::Value* data, std::int32_t control, plist::Dictionary&) {
    undone.push_back(data ? data->get("keystroke")->integerOr(-1) : -1);
    EXPECT_EQ(control, 0xC4);
    return true;
  };
  // Takes the place of the class for task 73, before the first editor is made.
  registry.registerOptionsControllerForTid(undoing, 73);
  struct Case {
    std::int64_t stored;
    int picked;
    std::vector<std::int64_t> undone;
    int updates;
  };
  // Of the five directions just up has task 73, so leaving 500 undoes one keystroke, key 14, and
  // makes two updates. Picking 500 again while it is stored does the same. Going from 402 to 401
  // undoes nothing, although the custom directions are in the settings, and makes one update.
  for (const Case& c : {Case{500, 401, {14}, 2}, Case{500, 500, {14}, 2}, Case{402, 401, {}, 1}}) {
    SCOPED_TRACE(c.stored);
    undone.clear();
    auto editor = make(0xC4, c.stored);
    host.updates = 0;
    // The last button is set 500: its order of 6 is the highest here, as 406 is not offered.
    if (c.picked == c.stored) editor->radios().back()->setChecked(false);
    pick(*editor, c.picked);
    EXPECT_EQ(undone, c.undone);
    EXPECT_EQ(host.updates, c.updates);
  }
}

// Both notifications go into one list, so a test can check their order and not just that they
// came. The settings are handed out by reference, so what the editor writes can be read from the
// host directly.
class CustomGestureHost final : public CustomGestureViewControllerDelegate {
 public:
  void settingsUpdated() override { events.push_back("settingsUpdated"); }
  void requestClose() override { events.push_back("requestClose"); }
  // Leaves no entry, so the expected lists of events need not mention it.
  void setModal(bool) override {}
  plist::Dictionary& preferences() override { return settings; }
  plist::Dictionary settings;
  std::vector<std::string> events;
};

TEST(CustomGestureEditor, FourButtonsForTheFnGestureAndFiveOtherwise) {
  // The stored directions are the same five for both ids, so the number of buttons depends on the
  // settings control and not on the data.
  for (const auto& [settingsId, buttons] : {std::pair{20303, 4u}, std::pair{0xC4, 5u}}) {
    CustomGestureHost host;
    host.settings = gestureSettings(settingsId, 500);
    // Made before the editor, which is given its services, and so destroyed after it.
    NoAgentLink noAgent;
    CustomGestureViewController editor(std::make_shared<PrefDeviceModel>(), kGestureButton, settingsId, noAgent.services);
    editor.setDelegate(&host);
    editor.populateContents();
    EXPECT_EQ(editor.directionButtons().size(), buttons) << settingsId;
    // Uncategorised: the default first, the last one last, the others by their texts.
    const plist::Array tasks = editor.sortedAssignments();
    ASSERT_EQ(tasks.size(), 4u);
    // 153 carries the "default" mark and 0 the "last" mark. The order of 73 and 61 between them
    // depends on their texts and is not checked.
    EXPECT_EQ(tasks.front().get("taskId")->integerOr(-1), 153);
    // 0 is a real task here, so the fallback is -1; a missing "taskId" would otherwise pass for
    // it.
    EXPECT_EQ(tasks.back().get("taskId")->integerOr(-1), 0);
    editor.deInit();
  }
}

TEST(CustomGestureEditor, AKeystrokeOnUpIsStoredUnderUpAndItsEditorComesBackWithoutUndoing) {
  EditorHost clock;  // the window's loop on a fake clock
  CustomGestureHost host;
  host.settings = gestureSettings(0xC4, 500);
  // Up starts with 61 instead of 73, so that choosing the keystroke is a change. Its keystroke
  // data still hold key 14, which the capture then has to replace.
  gestures::direction(host.settings, 0xC4, "up")->set("currentAssignment", 61);
  QWidget window;
  corv::ui::UIStrings::attach(window, installedControlTexts());
  NoAgentLink noAgent;
  GrantedKeyboardGrabs grabs;
  // The grabs and the loop are the test's own: a capture needs a grab that is given, and the
  // delayed store must run on a clock the test can move.
  const EditorServices services{noAgent.link,          grabs, noAgent.pluginTexts, prefpane::testing::keylessResources(),
                                nullptr,               noAgent.optionEditors, noAgent.recorded.links,
                                noAgent.packedLayouts, clock.loop};
  CustomGestureViewController editor(std::make_shared<PrefDeviceModel>(), kGestureButton, 0xC4, services);
  editor.setDelegate(&host);
  // The window would delete the view with its other children. The editor is declared after the
  // window and so goes first.
  editor.view()->setParent(&window);
  window.show();
  editor.populateContents();
  // 3 is up and 4 is down. The editor starts on up, which is why the task chosen below is stored
  // there.
  EXPECT_EQ(editor.currentDirection(), 3);
  EXPECT_EQ(editor.currentOptionsController(), nullptr) << "Forward has no editor";

  // Selecting the row in code does not apply it; the action that follows is what stores the task
  // and opens its editor.
  editor.assignmentTableOutlet()->setSelectedTag(73);
  editor.radioAction();
  EXPECT_EQ(gestures::directionTask(host.settings, 0xC4, "up"), 73);
  auto* keystroke = dynamic_cast<KeystrokeAssignmentViewController*>(editor.currentOptionsController());
  ASSERT_NE(keystroke, nullptr);
  QCoreApplication::processEvents();
  QTest::mouseClick(keystroke->textFieldOutlet(), Qt::LeftButton, {}, QPoint(4, 4));
  QCoreApplication::processEvents();
  EXPECT_EQ(grabs.held, 1) << "the keystroke editor it opened grabs with the services it was handed";
  // The presses go to the window, not to the field. The key is told by its scan code alone, the
  // evdev code plus 8: KEY_Z is 44 and is sent as 52.
  for (int code : {KEY_LEFTMETA, KEY_Z}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, static_cast<quint32>(code) + 8, 0, 0);
    QApplication::sendEvent(&window, &press);
  }
  // The capture is stored after a delay on the loop the editor was given, so moving the fake clock
  // is enough and the test does not wait.
  clock.loop.advance(KeystrokeAssignmentViewController::kStoreDelay);
  const plist::Value* up = gestures::directionData(host.settings, 0xC4, "up", 73);
  ASSERT_NE(up, nullptr);
  // 29 is the HID usage of Z and 227 that of the left command key. Up held 14 before, so this
  // value comes from the capture.
  EXPECT_EQ(up->get("keystroke")->integerOr(0), 29);
  EXPECT_EQ(*up->get("modifiers"), plist::Value::array({227}));
  // Down's stored key is 0, so the fallback of -1 keeps a missing key from passing for it.
  EXPECT_EQ(gestures::directionData(host.settings, 0xC4, "down", 73)->get("keystroke")->integerOr(-1), 0)
      << "down keeps its own";

  // Down and back to up: the keystroke editor opens again, nothing undone.
  editor.buttonActionWithTag(4);
  // Down has task 0, which has no editor, so the keystroke editor was closed by the change of
  // direction.
  EXPECT_EQ(editor.currentOptionsController(), nullptr);
  editor.buttonActionWithTag(3);
  EXPECT_NE(dynamic_cast<KeystrokeAssignmentViewController*>(editor.currentOptionsController()), nullptr);
  EXPECT_EQ(gestures::directionData(host.settings, 0xC4, "up", 73)->get("keystroke")->integerOr(0), 29);

  // OK closes the editor and tells the host before it asks to close.
  host.events.clear();
  // Clicked while the keystroke editor is open on up, so OK has an editor to close.
  QTest::mouseClick(editor.okButtonOutlet(), Qt::LeftButton);
  EXPECT_EQ(editor.currentOptionsController(), nullptr);
  EXPECT_EQ(host.events, (std::vector<std::string>{"settingsUpdated", "requestClose"}));
}

TEST(CustomGestureEditor, DataOfATaskWithoutAnEntryReadAsNothingAndAreNotStored) {
  CustomGestureHost host;
  host.settings = gestureSettings(0xC4, 500);
  NoAgentLink noAgent;
  CustomGestureViewController editor(std::make_shared<PrefDeviceModel>(), kGestureButton, 0xC4, noAgent.services);
  editor.setDelegate(&host);
  editor.populateContents();
  // Starts as true, so the false expected below must have been written by the call.
  bool updated = true;
  EXPECT_FALSE(editor.readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(605, "click", updated));
  EXPECT_FALSE(updated);
  // Task 605 is not among the offered ones and up has no entry for it. The write must not make
  // one; up is looked at because it is the direction the editor starts on.
  editor.setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(605, "click", 1);
  EXPECT_EQ(gestures::directionData(host.settings, 0xC4, "up", 605), nullptr);
}

}  // namespace
}  // namespace prefpane::testing

namespace prefpane::testing {
namespace {

// The window's resources in a folder of the test's own, and the links the editors open (the
// opener they are made with records them).
class GestureEditorSurroundings : public GestureEditors {
 protected:
  // The folder is declared before the resources, so it exists when they are made from its path.
  // The pointer is changed in the constructor, before a test can call make().
  GestureEditorSurroundings() : resources_(folder.path(), std::nullopt, corv::BrandDomains{}) {
    resources = &resources_;
  }
  corv::testing::TempDir folder;
  // Refers into a member of the base class, which is complete before this one is initialised.
  desktop::RecordingLauncher& launcher = noAgent.recorded.launcher;

 private:
  PaneResources resources_;
};

TEST_F(GestureEditorSurroundings, TheDevicePictureIsSizedAboutItsPlaceAndTheMarkerSitsAtTheControlsOffsets) {
  QImage diagram(100, 80, QImage::Format_ARGB32);
  diagram.fill(Qt::gray);
  // Saved with its extension, while the UI properties name the picture without it.
  ASSERT_TRUE(diagram.save(QString::fromStdString((folder / "TestDiagram.png").string())));
  struct Case {
    const char* what;
    const char* picture;
    QRect shown;
    QPoint marker;
  } cases[] = {
      // The place is 200 x 240 at (200, 80): a 100 x 80 picture lies centred in it.
      {"a picture of the resources", "TestDiagram", QRect(250, 160, 100, 80), QPoint(262, 190)},
      {"no such picture", "NoDiagram", QRect(300, 200, 0, 0), QPoint(312, 230)},
  };
  // The centre of the place is (300, 200). A 100 x 80 picture starts at 300 - 50 and 200 - 40,
  // which is (250, 160), and the marker at (262, 190). Without a picture the size is zero, so the
  // marker is offset from the centre itself: (312, 230).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The keys are decimal: 195 is the button 0xC3 and 20303 its settings control. Offsets of 99
    // would put the marker at (349, 259) in the first case, so the test tells which entry was
    // used. The dy of 30.25 comes out as 30.
    model->UIProperties = plist::Dictionary{
        {"mouseDiagramImageName", c.picture},
        {"mouseButtonIndicators", plist::Dictionary{{"20303", plist::Value::dict({{"dx", 12}, {"dy", 30.25}})},
                                                    {"195", plist::Value::dict({{"dx", 99}, {"dy", 99}})}}}};
    auto editor = make(20303, 400);
    EXPECT_EQ(editor->mouseDiagramImageOutlet()->geometry(), c.shown);
    EXPECT_EQ(editor->buttonIndicatorImageOutlet()->pos(), c.marker) << "the gesture settings control's offsets";
  }
}

TEST_F(GestureEditorSurroundings, LearnMoreOpensTheDevicesWebPageOrItsPageInTheResourcesLanguage) {
  std::ofstream(folder / "gesture-help-de.html") << "<html></html>";
  struct Case {
    const char* what;
    const char* link;
    const char* locale;
    std::vector<std::string> opened;
  } cases[] = {
      {"a web page", "https://gestures.corvane.example/mx", "en_US", {"https://gestures.corvane.example/mx"}},
      {"a page of the resources", "gesture-help", "de_DE", {(folder / "gesture-help-de.html").string()}},
      {"no page in that language", "gesture-help", "fr_FR", {}},
      {"no link", "", "de_DE", {}},
  };
  // "de_DE" leads to the page ending in "-de", which exists. There is no file for "fr_FR", and
  // neither that nor an empty link may start anything. The web address is passed on unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    launcher.launches.clear();
    model->UIProperties = plist::Dictionary{{"learnMoreAboutGestures", c.link}};
    auto editor = make(0x4f4f, 400);
    // Set after the editor is filled and before the click, so the language must not be settled
    // while the editor is being populated.
    editor->setLocale(corv::Locale(c.locale));
    editor->learnMoreButtonOutlet()->click();
    if (c.opened.empty()) {
      EXPECT_TRUE(launcher.launches.empty());
    } else {
      ASSERT_EQ(launcher.launches.size(), 1u);
      // The target is a single argument of the command, so it is compared as a whole, with the
      // folder's path for a local page.
      EXPECT_EQ(launcher.launches[0], (std::vector<std::string>{"xdg-open", c.opened[0]}));
    }
  }
}

}  // namespace
}  // namespace prefpane::testing
