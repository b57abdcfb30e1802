// The keyboard page base over the fake agent: its checkboxes filled from the settings and
// collected back, the host-channel rows and lights from the host data, and the connection
// state followed.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/tests/PageGrabs.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TestKeyboardPage.h"

namespace prefpane::testing {
namespace {

// Builds the test page from what the registry passes in, so the pane creates it the way it creates
// any registered page. The model is moved on because the page takes it over.
FixedPageClass::Maker keyboardPages() {
  return [](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel> model,
            const ControllerClass& pageClass, const EditorServices& services) -> std::unique_ptr<DeviceViewController> {
    return std::make_unique<TestKeyboardPage>(nib, id, std::move(model), pageClass, services);
  };
}
FixedPageClass testKeyboardClass{{"TestKeyboardPage", {0xB350}, {0}, 1, {}, keyboardPages()}};

// Starts from the fake mouse and replaces only the identity, with type 0 and the keyboard's name;
// the other fields stay as fakeMouse set them.
inline agent::testing::FakeDeviceObject fakeKeyboard(std::uint32_t pid) {
  agent::testing::FakeDeviceObject d = fakeMouse(pid, "Test Keyboard");
  d.identity = agent::testing::FakeDeviceObject::TypeAndName{0, "Test Keyboard"};
  return d;
}

// One host as the agent reports it. OSName and OSVersion are the same for every entry, so a row
// that reads "Debian 12" must have taken its platform from the entry and not from the platform
// list. OSKind decides which: with 0 the list's text is used in the cases below, with 2 the
// entry's.
plist::Value hostEntry(const char* name, bool paired, bool current, std::int64_t bus, std::int64_t osKind = 0) {
  return plist::Value::dict({{"Name", name},
                             {"HostIsPaired", paired},
                             {"IsCurrentHost", current},
                             {"BusType", bus},
                             {"OSKind", osKind},
                             {"OSName", "Debian"},
                             {"OSVersion", "12"}});
}

class KeyboardPage : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    // A skip inside the base's SetUp returns only from that function, so it has to be asked for
    // here before the agent and the pane are used.
    if (IsSkipped()) return;
    pages.registerViewControllerForPid(testKeyboardClass, 0xB350);
    startAgent();
    agent::testing::FakeDeviceObject device = keyboard;
    addDevice(device);
    // The five settings must be in place before the window opens: a checkbox whose setting is
    // missing at the first read hides and does not come back.
    seed(plist::Dictionary{{"useFKeysAsStandard", false},
                           {"enableCapsLockOsd", false},
                           {"enableCapsLockMenuBarIcon", true},
                           {"enableBacklightOsd", false},
                           {"alwaysStayInMacKeyboardLayout", true}});
    openWindow();
    // The pane waits this long before its first call to the agent, and the loop's time moves only
    // when a test advances it.
    loop.advance(PrefsPane::kFirstAgentCallDelay);
    ASSERT_TRUE(turnUntil([&] { return pane->currentPageId() == 0xB350; }));
    // The cast holds because 0xB350 is registered with the maker of TestKeyboardPage and the line
    // above has just confirmed that this page is the current one.
    page = static_cast<TestKeyboardPage*>(pane->currentViewController());
    page->view()->resize(kTestPageWidth, kTestPageHeight);
    page->view()->show();
    // Opening the page made calls of its own; the tests count from zero.
    agent->clearCalls();
  }
  void TearDown() override {
    // The pane holds the page, and the base takes the pane down, so the pointer is dropped first.
    page = nullptr;
    PaneOnFakeAgent::TearDown();
  }
  void seed(const plist::Dictionary& settings) {
    agent->onLoop([&] { agent->rig().api->setDeviceSettingsUnitIdSettings(0xB350, keyboard.unit, settings); });
  }
  // Puts hosts into the agent and has the page read them. Without platforms the platformInfo
  // setting is not touched, whereas an empty array writes an empty list. The rows are drawn on a
  // later turn, so the driver must settle before a test looks at them.
  void showHosts(plist::Array hosts, std::optional<plist::Array> platforms) {
    plist::Dictionary settings{{"hostsInfo", plist::Value(std::move(hosts))}};
    if (platforms) settings.set("platformInfo", plist::Value(std::move(*platforms)));
    seed(settings);
    page->refreshPlatformInfo();
    page->refreshRows();
    driver.settle(200);
  }
  HoplineRow& row(int i) { return *page->hoplineRows.at(i); }
  bool lightShown(int i) { return !page->bKeys.at(i)->isHidden(); }

  agent::testing::FakeDeviceObject keyboard = fakeKeyboard(0xB350);
  SteppedAnimationDriver driver;
  TestKeyboardPage* page = nullptr;
};

TEST_F(KeyboardPage, CheckboxesWithoutASettingHideAndOnlyAHiddenLayoutCheckboxIsLeftOut) {
  // The fixture's page has already read all five settings, so a page without any is needed to see
  // checkboxes hide. The local pointer below shadows the fixture's member, which keeps the checks
  // on this page.
  TestKeyboardPage fresh("TestKeyboardPage", 0xB350, nullptr, testKeyboardClass, editorServices());
  fresh.setShell(pane.get());
  fresh.view();
  TestKeyboardPage* page = &fresh;
  // The menu bar setting is given as the number 1 and must count as true, since the agent may
  // store either form.
  page->setAllPreferencesForProfilePath(
      plist::Dictionary{{"useFKeysAsStandard", true}, {"enableCapsLockOsd", false}, {"enableCapsLockMenuBarIcon", 1}},
      "");
  EXPECT_TRUE(page->fKeys->isChecked());
  EXPECT_FALSE(page->capsOsd->isChecked());
  EXPECT_TRUE(page->capsIcon->isChecked());
  EXPECT_FALSE(page->fKeys->isHidden());
  EXPECT_TRUE(page->backlightOsd->isHidden()) << "no setting, showAllDevices off";
  EXPECT_TRUE(page->macLayout->isHidden());

  // Turns the situation round: the F-keys setting is now missing and the backlight one present.
  // Hiding happens at once, but a setting that turns up later does not undo it.
  page->setAllPreferencesForProfilePath(plist::Dictionary{{"enableBacklightOsd", true}}, "");
  EXPECT_TRUE(page->fKeys->isHidden());
  EXPECT_TRUE(page->fKeysLabel->isHidden()) << "its label goes with it";
  EXPECT_TRUE(page->backlightOsd->isHidden()) << "once hidden, not shown again";

  const auto settings = page->getCurrentUISettingsForProfilePath("");
  ASSERT_TRUE(settings);
  // Collected from the checkboxes, hidden ones included: useFKeysAsStandard is still true from the
  // first dictionary, and enableBacklightOsd is true from the second although its checkbox never
  // showed. Only the layout checkbox is dropped when hidden.
  EXPECT_EQ(*settings, (plist::Dictionary{{"useFKeysAsStandard", true},
                                         {"enableCapsLockOsd", false},
                                         {"enableCapsLockMenuBarIcon", true},
                                         {"enableBacklightOsd", true}}))
      << "the four hidden or shown, not the hidden layout checkbox, nothing else";
}

TEST_F(KeyboardPage, ACheckboxChangeWritesTheKeyboardKeysOnly) {
  // A setting the page has no checkbox for. It is there so that a page which wrote back everything
  // it had read would be caught.
  seed(plist::Dictionary{{"other", 5}});
  page->refreshSettings();
  page->capsOsd->click();
  syncWithAgent();
  const auto writes = agent->recordedCalls("setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext");
  ASSERT_EQ(writes.size(), 1u);
  // Only enableCapsLockOsd differs from what SetUp seeded, false to true by the click; the four
  // others go along with their values unchanged.
  EXPECT_EQ(writes[0].arguments.at(2),
            plist::Value(plist::Dictionary{{"useFKeysAsStandard", false},
                                           {"enableCapsLockOsd", true},
                                           {"enableCapsLockMenuBarIcon", true},
                                           {"enableBacklightOsd", false},
                                           {"alwaysStayInMacKeyboardLayout", true}}))
      << "the five keys, nothing else of the device's settings";
}

TEST_F(KeyboardPage, RowsFollowTheHostsTheKeyboardKnows) {
  // What one row must show. The field bus is the row's own bus type, which is not always the
  // number the agent sent, and it is compared for enabled rows only.
  struct RowState {
    std::string shown;
    bool enabled, current, rename, del, up, down;
    std::int32_t bus;
  };
  // With platform texts the agent's bus 3 becomes 1, 1 becomes 2 and 5 stays 5; with an empty
  // platform list 5 becomes 0 and 4 becomes 1, and renaming, deleting and moving are off.
  // Otherwise the current host can't be deleted, the first row has no way up, and places without a
  // paired host are shown as disabled "NoPairedHost" rows, also where the agent sent fewer than
  // three hosts.
  struct Case {
    const char* name;
    plist::Array hosts;
    std::optional<plist::Array> platforms;
    std::vector<RowState> rows;
    std::vector<bool> lights;
  } cases[] = {
      {"the second host in use",
       {hostEntry("Studio", true, false, 3), hostEntry("Laptop", true, true, 1, 2), hostEntry("", false, false, 0)},
       plist::Array{"macOS", "Linux", ""},
       {{"macOS  >  Studio", true, false, true, true, false, true, 1},
        {"Debian 12  >  Laptop", true, true, true, false, true, true, 2},
        {"NoPairedHost", false, false, false, false, false, false, 0}},
       {false, true}},
      {"no host in use",
       {hostEntry("Studio", true, false, 5), hostEntry("Laptop", true, false, 4)},
       plist::Array{},
       {{"Studio", true, false, false, false, false, false, 0},
        {"Laptop", true, false, false, false, false, false, 1},
        {"NoPairedHost", false, false, false, false, false, false, 0}},
       {false, false}},
      {"a Kestrin receiver shows with platform texts",
       {hostEntry("Studio", true, true, 5)},
       plist::Array{"Windows"},
       {{"Windows  >  Studio", true, true, true, false, false, true, 5},
        {"NoPairedHost", false, false, false, false, false, false, 0},
        {"NoPairedHost", false, false, false, false, false, false, 0}},
       {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showHosts(c.hosts, c.platforms);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const RowState& want = c.rows[i];
      EXPECT_EQ(row(i).shownNameField()->stringValue().toStdString(), want.shown);
      // The capsule is enabled only on the current host's row. Studio in the first case is paired
      // and can be renamed, yet its capsule is disabled.
      EXPECT_EQ(row(i).rowLabel()->isEnabled(), want.enabled && want.current);
      EXPECT_EQ(row(i).isCurrentHost(), want.current);
      EXPECT_EQ(row(i).isRenameEnabled(), want.rename);
      EXPECT_EQ(row(i).isDeleteEnabled(), want.del);
      EXPECT_EQ(row(i).isUpArrowEnabled(), want.up);
      EXPECT_EQ(row(i).isDownArrowEnabled(), want.down);
      // For a row without a paired host the table's 0 is only a filler.
      if (want.enabled) {
        EXPECT_EQ(row(i).busType(), want.bus);
      }
    }
    // The lights follow the current host: its row's light shows, the other is hidden, and with no
    // host in use both are hidden. Only the first two places are checked.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(lightShown(i), c.lights[i]) << "light " << i;
  }
}

TEST_F(KeyboardPage, RowsAreDrawnOnALaterTurnFromTheDataThenCurrent) {
  showHosts({hostEntry("Studio", true, true, 3)}, plist::Array{"macOS"});
  // Changes the page's own copy and leaves the agent out, so the new name can only come from this
  // dictionary.
  page->dictPreferences.set("hostsInfo", plist::Value(plist::Array{hostEntry("Other", true, true, 3)}));
  page->refreshRows();
  EXPECT_EQ(row(0).name().toStdString(), "Studio") << "not yet";
  // Advancing by 0 runs what is already due without letting time pass: the drawing waits for the
  // next turn, not for a delay.
  driver.advanceBy(0);
  EXPECT_EQ(row(0).name().toStdString(), "Other");
}

TEST_F(KeyboardPage, OnlyAChangeOfConnectionStateReadsTheHostsAgain) {
  // The product and extended model must be the page's own, or deviceChanged would pass the change
  // over, as the last part of this test shows for another product.
  PrefDeviceModel model;
  model.modelId = 0xB350;
  model.extendedModelId = page->extendedModelId();
  // Counts the reads since SetUp cleared the calls. The sync comes first so that a call still on
  // its way is counted, and the first argument narrows the count to this keyboard.
  auto readsOfHosts = [&] {
    syncWithAgent();
    std::size_t n = 0;
    for (const auto& call : agent->recordedCalls("getDeviceSettingsUnitId"))
      if (!call.arguments.empty() && call.arguments[0] == plist::Value(0xB350u)) ++n;
    return n;
  };
  // Each pair is the state sent and the total of reads afterwards. The first 1 reads, its repeat
  // does not; 2 reads, its repeat does not. Going to 0 is a change and is remembered but reads
  // nothing, so the total stays 2, and the following 2 counts as a change again and makes it 3.
  // The last 1 makes it 4.
  const std::pair<std::int32_t, std::size_t> steps[] = {{1, 1}, {1, 1}, {2, 2}, {2, 2}, {0, 2}, {2, 3}, {1, 4}};
  for (const auto& [state, reads] : steps) {
    model.powerState = state;
    page->deviceChanged(&model);
    EXPECT_EQ(page->cachedConnectionState, state);
    EXPECT_EQ(readsOfHosts(), reads) << "after state " << state;
  }
  // Differs from the page's keyboard only in product and state. Were it accepted, the remembered
  // state would become 2 instead of staying at the 1 of the last step.
  PrefDeviceModel other = model;
  other.modelId = 0xB351;
  other.powerState = 2;
  page->deviceChanged(&other);
  EXPECT_EQ(page->cachedConnectionState, 1) << "another product's change";
}

TEST_F(KeyboardPage, AGrabShowsTheRowsOfThreeHosts) {
  showHosts({hostEntry("Studio", true, false, 3), hostEntry("Laptop", true, true, 1, 2), hostEntry("Tower", true, false, 5)},
            plist::Array{"macOS", "Linux", "Windows"});
  // The rows have to be on the shown tab before the grab, or the picture would not contain them.
  page->switchToTabAtIndex(2);
  EXPECT_GT(savePageGrab(page->view(), "keyboard-rows-three-hosts"), 1u);
}

}  // namespace
}  // namespace prefpane::testing
