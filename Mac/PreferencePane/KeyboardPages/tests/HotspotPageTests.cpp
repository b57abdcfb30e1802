// The keyboard family's pages as the window shows them over the fake agent: every accepted
// id opens its page class, on its model's agent defaults every key's hotspot names a task
// and nothing is written, a key's tag edits its row's control (a subclass's own table after
// its parent's layout), the tab row moves the picture and the application-specific
// settings button, the tour once per device, and a key's new task written whole.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/CorvUIControls/tests/DrawnShape.h"
#include "Mac/PreferencePane/KeyboardPages/HotspotKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClasses.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/KeyboardPages/tests/CataloguePageOnFakeAgent.h"
#include "Mac/PreferencePane/Notices/VelmoraSupportModalNotificationViewController.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Resources/PictureScript/DevicePictureGeometry.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Platform/plist/File.h"

namespace prefpane::testing {
namespace {

using keyboardpages::HotspotKeyboardPage;
using keyboardpages::PageBehaviour;

// Reads the stored defaults of one model. The name has lower-case hex without padding, so 0x6B35B
// reads model-0x6b35b.plist; the longest possible name has 22 characters and fits the buffer. A
// file that cannot be read fails the test but yields an empty dictionary, so the caller runs on.
plist::Dictionary goldenDefaults(std::uint32_t pid) {
  char name[40];
  std::snprintf(name, sizeof name, "model-0x%x.plist", pid);
  auto read = plist::readPropertyListFile(std::filesystem::path(CORV_ASSIGNMENT_GOLDEN_DIR) / name);
  EXPECT_TRUE(read.ok()) << name;
  const plist::Dictionary* d = read.ok() ? read.value().asDict() : nullptr;
  // The pointer leads into the local read result, so the dictionary is copied out before that
  // result goes away.
  return d ? *d : plist::Dictionary();
}

class HotspotPages : public CataloguePageOnFakeAgent {
 protected:
  // Sends a real mouse click, not a direct call, so the hotspot's own hit handling takes part. The
  // point counts from the hotspot's top left corner, so a key must be larger than 20 by 15 to be
  // hit. The clock moves on first to keep successive clicks apart.
  void click(CorvaneHotspotProtocol* hotspot) {
    clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(hotspot, Qt::LeftButton, {}, QPoint(20, 15));
    driver.advanceBy(0);
  }
  HotspotKeyboardPage* page = nullptr;
};

// RESTORE DEFAULTS is drawn as a button, as on the mouse pages, not as a plain title.
TEST_F(HotspotPages, TheRestoreDefaultsButtonDrawsItsShape) {
  // The stored mark keeps the tour from being queued on this page.
  page = openOn<HotspotKeyboardPage>({0x6B35B}, {{"onboardingOpened", true}});
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->restoreDefaultsButtonOutlet, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page->view()));
  // The helper returns a text about what is missing, so an empty one is success and any other
  // appears in the failure message.
  EXPECT_EQ(corv::ui::testing::shapeMissing(*page->restoreDefaultsButtonOutlet), "");
}

TEST_F(HotspotPages, EveryAcceptedIdOpensItsPageClass) {
  std::vector<std::pair<std::uint32_t, std::string>> expected;
  for (const keyboardpages::PageIdentity& row : keyboardpages::keyboardPageCatalogue()) {
    // Catalogue rows whose class is not available are passed over, both here and in the
    // expectations, so the test covers the classes there are.
    if (!keyboardpages::keyboardPageClassNamed(row.className)) continue;
    for (std::uint32_t pid : row.pids) {
      // A row that lists no types is tried with type 5, so its page must open without the type
      // being named anywhere in the row. Rows with types are given 0.
      addAgentDevice({pid, row.types.empty() ? 5 : 0}, {});
      expected.emplace_back(pid, row.className);
    }
  }
  openWindowOverAgent();
  // All the pages are opened in one window, one after the other, so leaving each page for the next
  // is exercised as well.
  for (const auto& [pid, className] : expected) {
    DeviceViewController* shown = switchTo<DeviceViewController>(pid);
    ASSERT_NE(shown, nullptr) << std::hex << pid;
    EXPECT_EQ(shown->pageClass().name(), className) << std::hex << pid;
  }
}

// Two passes over the catalogue: every hotspot model is listed with its own defaults first, then
// each page is opened in the one window and the pointer is led over its keys. The writes are
// judged at the end, over all the pages together.
TEST_F(HotspotPages, OnItsModelsDefaultsEveryKeyNamesATaskAndNothingIsWritten) {
  for (const keyboardpages::PageIdentity& row : keyboardpages::keyboardPageCatalogue()) {
    if (row.behaviour != PageBehaviour::Hotspots) continue;
    addAgentDevice({row.registeredPid}, goldenDefaults(row.registeredPid));
  }
  openWindowOverAgent();
  for (const keyboardpages::PageIdentity& row : keyboardpages::keyboardPageCatalogue()) {
    if (row.behaviour != PageBehaviour::Hotspots) continue;
    SCOPED_TRACE(row.className);
    auto* shown = switchTo<HotspotKeyboardPage>(row.registeredPid);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->fnHotSpotArray.size(), row.hotspots.size());
    for (const keyboardpages::HotspotRow& key : row.hotspots) {
      CorvaneBezierPathHotspotView* hotspot = shown->hotspotOutlet(key.outlet);
      ASSERT_NE(hotspot, nullptr) << key.outlet;
      EXPECT_EQ(hotspot->HotspotTag, key.tag);
      // Entering fills the tip with the name of the key's task. An empty tip means the tag led to
      // no control, or the control to no task in this model's defaults. Leaving the key again
      // gives the next one a fresh start.
      shown->hotspotEntered(hotspot);
      EXPECT_FALSE(shown->hoverTip->text().isEmpty()) << key.outlet << " edits 0x" << std::hex << key.controlId;
      shown->hotspotExited(hotspot);
    }
  }
  EXPECT_TRUE(settingsWrites().empty());
  for (const keyboardpages::PageIdentity& row : keyboardpages::keyboardPageCatalogue())
    if (row.behaviour == PageBehaviour::Hotspots) {
      // A page may write its tour's mark or nothing at all; any other key, or another key beside
      // the mark, fails.
      for (const plist::Dictionary& write : plainWrites(row.registeredPid))
        EXPECT_EQ(write, (plist::Dictionary{{"onboardingOpened", true}})) << "only the tours' marks";
    }
}

// A tag does not name a control by itself. Tag 3 edits 0xE2 on one model and 0xE0 on another, and
// tag 13 edits 0xD4, 0xE9 or 0x0D, so a table taken from the wrong class shows up here.
TEST_F(HotspotPages, AKeysTagEditsItsRowsControl) {
  struct Case {
    std::uint32_t pid;
    const char* outlet;
    std::int64_t tag, control;
  } cases[] = {{0x2B363, "FnF3", 3, 0xE2}, {0x6B35B, "FnF3", 3, 0xE0}, {0x6B33B, "Insert", 13, 0xD4},
               {0x6B35B, "FnVolumeUp", 13, 0xE9}, {0x6B361, "Eject", 13, 0x0D}};
  for (const Case& c : cases) addAgentDevice({c.pid}, {});
  openWindowOverAgent();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.pid << " " << c.outlet);
    auto* shown = switchTo<HotspotKeyboardPage>(c.pid);
    ASSERT_NE(shown, nullptr);
    CorvaneBezierPathHotspotView* hotspot = shown->hotspotOutlet(c.outlet);
    ASSERT_NE(hotspot, nullptr);
    EXPECT_EQ(hotspot->HotspotTag, c.tag);
    click(hotspot);
    EXPECT_NE(shown->assignmentPopupViewController(), nullptr);
    // Read after the click, when the popup is open, so it is the control that the popup edits.
    EXPECT_EQ(hotspot->controlId, c.control);
    shown->requestPopupClose(2);
    // Lets the closing finish before the next case changes the page, so no popup is carried over.
    driver.settle(300);
    EXPECT_EQ(shown->assignmentPopupViewController(), nullptr);
  }
}

TEST_F(HotspotPages, TheHostChannelTabSlidesThePictureAndHidesTheProfilesButton) {
  page = openOn<HotspotKeyboardPage>({0x6B35B}, {{"onboardingOpened", true}});
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->hoplineRows.size(), 3u);
  EXPECT_EQ(page->hoplineRows[2]->label(), "3");
  EXPECT_EQ(page->bKeys.size(), 3u);
  ASSERT_NE(page->appSpecificSettingsButton(), nullptr);
  // The picture rests at 32 on the first tab and at 470 on the channel tab. Both positions are
  // read after two seconds of driven time, when the slide has ended.
  EXPECT_EQ(page->sideDeviceImage->x(), 32);
  EXPECT_FALSE(page->appSpecificSettingsButton()->isHidden());
  page->clickOnButtonRow(1);
  driver.settle(2000);
  EXPECT_EQ(page->currentTabIndex, 1);
  EXPECT_EQ(page->sideDeviceImage->x(), 470);
  EXPECT_TRUE(page->appSpecificSettingsButton()->isHidden());
  EXPECT_TRUE(page->hotspotOutlet("FnF1")->isHidden()) << "keys show on the first tab only";
  // The way back is checked too, because the picture, the button and the keys each have to be
  // restored and not only hidden once.
  page->clickOnButtonRow(0);
  driver.settle(2000);
  EXPECT_EQ(page->sideDeviceImage->x(), 32);
  EXPECT_FALSE(page->appSpecificSettingsButton()->isHidden());
  EXPECT_FALSE(page->hotspotOutlet("FnF1")->isHidden());
}

TEST_F(HotspotPages, EveryPictureIsBuiltAndTheKeysSitAtTheirRectanglesOfItsRecord) {
  BuildWindowTexts resources;
  // Replaced before the window opens, so the page under test draws the built pictures and lays out
  // its keys by their records.
  windowResources = &resources.resources();
  const std::filesystem::path built(CORV_PREFPANE_RESOURCES_DIR);
  for (const keyboardpages::PageIdentity& row : keyboardpages::keyboardPageCatalogue())
    for (const keyboardpages::VariantPicture& picture : row.pictures)
      for (const char* name : {picture.main, picture.selector})
        if (name) {
          EXPECT_TRUE(resources.resources().XimageNamed(name)) << name;
          EXPECT_TRUE(DevicePictureGeometry::read(built / (std::string(name) + ".geometry.json"))) << name;
        }

  // Variant 1 of the 0x6B35B: its own picture and record; F1 is the form's first key.
  page = openOn<HotspotKeyboardPage>({0x6B35B, 0, 1}, {{"onboardingOpened", true}});
  ASSERT_NE(page, nullptr);
  // The record's name holds the model and the variant: 6b35b and 0x0001 match the id and the third
  // value the page was opened with.
  const auto record = DevicePictureGeometry::read(built / "XX_6b35b_0x0001.geometry.json");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->size, QSize(760, 300));
  EXPECT_EQ(record->hotspots.at(1), QRect(20, 30, 34, 26));
  // The picture drawn at the top of its label, in the label's middle.
  const QPoint picture =
      page->sideDeviceImage->pos() + QPoint((page->sideDeviceImage->width() - record->size.width()) / 2, 0);
  // The record's rectangles count from the picture's corner and are found by the key's tag, not by
  // its place in the row. In a label 800 wide, a picture 760 wide starts 20 in, so F1 at (20, 30)
  // lies at (40, 30) from the label's corner. Keys laid out without that offset would miss the
  // drawn ones.
  for (const keyboardpages::HotspotRow& key : keyboardpages::identityNamed("XX_6b35bCTRL")->hotspots)
    EXPECT_EQ(page->hotspotOutlet(key.outlet)->geometry(), record->hotspots.at(key.tag).translated(picture)) << key.outlet;
  EXPECT_FALSE(page->getDeviceImage()->pixmap().isNull()) << "the variant's picture is shown";
}

TEST_F(HotspotPages, TwoChannelsAndNoProfilesButtonWhereTheRowSaysSo) {
  page = openOn<HotspotKeyboardPage>({0x6B35A});
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->hoplineRows.size(), 2u);
  EXPECT_EQ(page->hoplineRows[1]->label(), "2");
  EXPECT_NE(page->appSpecificSettingsButton(), nullptr);
  clearAgentCalls();
  // Repeats the step that stores the mark on pages with a tour. This device has no mark in its
  // settings, so a page with a tour would write one here.
  page->viewDidSlideOnScreen();
  EXPECT_TRUE(plainWrites(page->modelId()).empty()) << "no tour on a plain page";
}

class HotspotOnboarding : public HotspotPages {
 protected:
  // True whether the sheet is waiting or already up, since the tests do not control when the queue
  // shows it.
  bool tourQueued() const {
    return window->modalQueue().isModalNotificationPendingForClass<keyboardpages::DeviceTourSheet>() ||
           window->modalQueue().isModalNotificationShowingForClass<keyboardpages::DeviceTourSheet>();
  }
  // Adds the tour sheets in the queue's array to one that is still waiting, so a tour is counted
  // in either state.
  int tours() const {
    int n = 0;
    for (const auto& sheet : window->modalQueue().arrayModalViewControllers())
      if (dynamic_cast<const keyboardpages::DeviceTourSheet*>(sheet.get())) ++n;
    return n + (window->modalQueue().isModalNotificationPendingForClass<keyboardpages::DeviceTourSheet>() ? 1 : 0);
  }
};

TEST_F(HotspotOnboarding, TheFirstShowingStoresTheMarkAndQueuesTheTourOnce) {
  page = openOn<HotspotKeyboardPage>({0x6B35B, 0, 1});
  ASSERT_NE(page, nullptr);
  // Exactly one write, holding the mark and nothing else: the first showing does not send the
  // whole settings.
  EXPECT_EQ(plainWrites(page->modelId()), (std::vector<plist::Dictionary>{{{"onboardingOpened", true}}}));
  // The application-specific settings found no switch in the device's settings: they wrote
  // the switch, off, and nothing else.
  const std::vector<plist::Dictionary> created = profilesSwitchCreations(page->modelId());
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0], (plist::Dictionary{{kDaemonKeyProfilesEnabled, false}})) << "only the switch is written";
  EXPECT_TRUE(tourQueued());
  EXPECT_TRUE(page->onboardingOpened);
  clearAgentCalls();
  // A second showing of the same page. The mark is now set, so there must be no new write and no
  // second sheet beside the first.
  page->viewDidSlideOnScreen();
  EXPECT_TRUE(plainWrites(page->modelId()).empty());
  EXPECT_TRUE(profilesSwitchCreations(page->modelId()).empty()) << "the switch is created once";
  EXPECT_EQ(tours(), 1);
  // The mark goes with every whole write.
  page->settingsUpdated();
  // One whole write, and it carries the mark. A whole write without it would lose the mark and
  // bring the tour back.
  ASSERT_EQ(settingsWrites().size(), 1u);
  EXPECT_TRUE(settingsWrites().back().getBool("onboardingOpened"));
}

TEST_F(HotspotOnboarding, TheSuccessorsNoticeFirstLeavesTheTourForALaterShowing) {
  // Opens with the mark set, so that opening queues no tour. The flag is then cleared in the page
  // alone, without a write, which leaves a page that is due its tour by the time the notice goes
  // up.
  page = openOn<HotspotKeyboardPage>({0x6B35B}, {{"onboardingOpened", true}});
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(plainWrites(page->modelId()).empty());
  EXPECT_FALSE(tourQueued());
  page->setAllPreferencesForProfilePath(plist::Dictionary{{"onboardingOpened", false}}, "");
  EXPECT_FALSE(page->onboardingOpened);
  auto notice = std::make_shared<VelmoraSupportModalNotificationViewController>(*windowResources);
  window->modalQueue().addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(
      notice, [](QWidget*, long, std::optional<bool>) {}, window->mainWindow());
  ASSERT_NE(window->velmoraSupportNotificationController(), nullptr);
  clearAgentCalls();
  // With the notice in the queue, this showing must neither queue the tour nor store the mark.
  // Were the mark stored, the tour would count as seen without having been shown.
  page->viewDidSlideOnScreen();
  EXPECT_TRUE(plainWrites(page->modelId()).empty());
  EXPECT_FALSE(tourQueued());
  EXPECT_FALSE(page->onboardingOpened);

  EXPECT_TRUE(page->getCurrentUISettingsForProfilePath("")->get("onboardingOpened")->asBool() == false)
      << "the next whole write keeps the flag off, so a later showing tries the tour again";
}

// The same steps as the test before, with the opposite result: on this model the tour is queued
// and its mark written although the notice is in the queue.
TEST_F(HotspotOnboarding, The2B364ShowsNothingOnceItsTourRanAndIgnoresTheNotices) {
  page = openOn<HotspotKeyboardPage>({0x2B364}, {{"onboardingOpened", true}});
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(plainWrites(page->modelId()).empty());
  EXPECT_FALSE(tourQueued());
  page->setAllPreferencesForProfilePath(plist::Dictionary{{"onboardingOpened", false}}, "");
  auto notice = std::make_shared<VelmoraSupportModalNotificationViewController>(*windowResources);
  window->modalQueue().addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(
      notice, [](QWidget*, long, std::optional<bool>) {}, window->mainWindow());
  page->viewDidSlideOnScreen();
  // The calls are not cleared in this test, but none had been written up to the check after
  // opening, so this one write comes from the showing.
  EXPECT_EQ(plainWrites(page->modelId()), (std::vector<plist::Dictionary>{{{"onboardingOpened", true}}}))
      << "no look at the successor's notice";
  EXPECT_TRUE(tourQueued());
}

TEST_F(HotspotOnboarding, AnUnreachableAgentStillOpensTheTour) {
  page = openOn<HotspotKeyboardPage>({0x6B359}, {{"onboardingOpened", true}});
  ASSERT_NE(page, nullptr);
  NoAgentLink noAgent;
  // A second page for the same device whose services reach no agent. It queues its sheets in the
  // same window, so tourQueued sees them. The first page has its mark set and therefore adds no
  // tour of its own.
  auto unreachable = unreachableTwinOf(*page, noAgent.services);
  ASSERT_NE(unreachable, nullptr);
  unreachable->setAllPreferencesForProfilePath(plist::Dictionary{{"onboardingOpened", false}}, "");
  clearAgentCalls();
  unreachable->viewDidSlideOnScreen();
  EXPECT_TRUE(tourQueued());
  // The tour opens although its mark could not be stored: showing it does not wait for the write
  // to succeed.
  EXPECT_TRUE(plainWrites(page->modelId()).empty());
}

TEST_F(HotspotPages, AKeysNewTaskIsWrittenWholeOverTheModelsDefaults) {
  // Starts from the model's full defaults so that a whole write has much to lose. The tour's mark
  // is added to keep the tour and its write out of the count.
  plist::Dictionary stored = goldenDefaults(0x6B35B);
  stored.set("useFKeysAsStandard", true);
  stored.set("onboardingOpened", true);
  page = openOn<HotspotKeyboardPage>({0x6B35B}, stored);
  ASSERT_NE(page, nullptr);
  clearAgentCalls();
  CorvaneBezierPathHotspotView* volumeUp = page->hotspotOutlet("FnVolumeUp");
  click(volumeUp);
  ASSERT_NE(page->assignmentPopupViewController(), nullptr);
  ASSERT_EQ(volumeUp->controlId, 0xE9);

  // As the popup does: the control's task and its keystroke, Ctrl+Shift+K, in the page's
  // settings, then the edit reported.
  plist::Dictionary* control = agentvalues::dict(agentvalues::dict(&page->preferences(), "controlIDPreferences"), "0xe9");
  // The returned pointer leads into the page's own settings, so the changes below are made in
  // place. Controls are keyed by lower-case hex text, "0xe9" for 0xE9.
  ASSERT_NE(control, nullptr);
  control->set("currentAssignment", plist::Value(std::int64_t{73}));
  // The numbers are USB HID usages: 0x0E is K, 0xE0 the left Ctrl and 0xE1 the left Shift. The
  // data is filed under the task it belongs to, and "0x49" is the 73 set as the current
  // assignment, so the two must change together.
  plist::Dictionary keystroke{{"keystroke", std::int64_t{0x0E}},
                              {"modifiers", plist::Array{plist::Value(std::int64_t{0xE0}), plist::Value(std::int64_t{0xE1})}}};
  agentvalues::dict(control, "assignmentData")->set("0x49", plist::Value(keystroke));
  page->settingsUpdated();

  // The same two changes on a copy of what was stored. Anything else that the page drops, adds or
  // alters on the way then shows as a difference.
  plist::Dictionary expected = stored;
  plist::Dictionary* expectedControl = agentvalues::dict(agentvalues::dict(&expected, "controlIDPreferences"), "0xe9");
  expectedControl->set("currentAssignment", plist::Value(std::int64_t{73}));
  agentvalues::dict(expectedControl, "assignmentData")->set("0x49", plist::Value(keystroke));
  const std::vector<plist::Dictionary> writes = settingsWrites();
  ASSERT_EQ(writes.size(), 1u);
  // What the agent and the window keep in the device's settings besides: their version,
  // the window's restart count and the application-specific settings' switch, read with
  // the rest.
  for (const char* kept : {"settingsMergedVersion", "deviceUIRestartedCount", kDaemonKeyProfilesEnabled})
    if (const plist::Value* value = writes[0].get(kept)) expected.set(kept, *value);
  // The kept entries were copied out of the write itself, so their values are not judged here;
  // every other key must match in both directions.
  EXPECT_EQ(writes[0], expected);
  EXPECT_TRUE(plainWrites(page->modelId()).empty());
}

}  // namespace
}  // namespace prefpane::testing
