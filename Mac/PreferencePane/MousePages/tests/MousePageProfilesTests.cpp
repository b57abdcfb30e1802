// The newest mouse pages and their device's application profiles, over the fake agent on a
// private bus with the window's own assignment popup: a control's task copied into every
// application profile after the user's OK (one read and one write per profile, in the
// agent's order, every other setting of a profile kept), nothing after Cancel, and when the
// popup offers it; the switch of an application's own point-and-scroll settings, which
// puts the profile's values aside and brings them back, and what a locked profile sends.

#include <cstdlib>

#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/MousePages/KeyTableMousePage.h"
#include "Mac/PreferencePane/MousePages/tests/MousePageOnFakeAgent.h"
#include "Mac/PreferencePane/MousePages/tests/ProfileKeepingMouse.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"
#include "Mac/PreferencePane/tests/AssignmentPopupRows.h"

namespace prefpane::mousepages::testing {
namespace {

using plist::Dictionary;
using plist::Value;

constexpr std::uint32_t kPivexMouse = 0x6B025;
// Arguments are model, unit, path and group, so the path has index 2.
constexpr const char* kRead = "getDeviceSettingsUnitIdForAppPathForSettingsGroup";
// Not the call with a refresh context that writes() collects. The copies made by apply-to-all are
// recorded under this name, so they can be counted apart from the page's own writes. The settings
// come before the path, which puts the path at index 3.
constexpr const char* kWrite = "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup";

struct Profile {
  const char* name;
  const char* path;
};
// The order matters: openWithProfiles adds them to the agent from the first on, and the tests
// expect reads, writes and the logged names in this same order.
const Profile kProfiles[] = {{"Test Editor", "/usr/bin/corvane-test-editor"},
                             {"Test Viewer", "/usr/bin/corvane-test-viewer"},
                             {"Test Player", "/usr/bin/corvane-test-player"}};

// With {"controlIDPreferences": {"0x56": {"currentAssignment": 10}}} this gives 10 for "0x56" and
// -1 for "0x52". Every missing level ends in -1, so a test need not check the levels itself.
std::int64_t taskOf(const Dictionary& settings, const char* control) {
  const Dictionary* controls = settings.getDict("controlIDPreferences");
  const Dictionary* entry = controls ? controls->getDict(control) : nullptr;
  return entry ? entry->getInteger("currentAssignment", -1) : -1;
}

// Puts a mouse that keeps settings per application path behind the agent, so a test can drive the
// page and then read from the agent what each profile holds.
class MousePageProfiles : public MousePageOnFakeAgent {
 protected:
  void SetUp() override {
    MousePageOnFakeAgent::SetUp();
    // Skipping in the base SetUp returns only from there; without this check the lines below would
    // go on to use the bus.
    if (IsSkipped()) return;
    // The window's own popup, whose settings and apply-to-all button the pages use.
    mousePagePopups = {};
    // The application-specific settings popup asks the agent on the session bus, which
    // here is the private one.
    if (const char* before = std::getenv(kSessionBus)) sessionBusBefore = before;
    ::setenv(kSessionBus, bus->address().c_str(), 1);
  }
  // The base goes first, so what it tears down still sees the private bus address, and only then
  // is the old one restored.
  void TearDown() override {
    MousePageOnFakeAgent::TearDown();
    if (sessionBusBefore) ::setenv(kSessionBus, sessionBusBefore->c_str(), 1);
    else ::unsetenv(kSessionBus);
    // One test runs SetUp and TearDown several times; clearing this makes the next round record
    // the environment afresh.
    sessionBusBefore.reset();
  }
  static constexpr const char* kSessionBus = "DBUS_SESSION_BUS_ADDRESS";
  std::optional<std::string> sessionBusBefore;
  // The base asks for this once it has filled in `mouse`, whose state is copied here, so later
  // changes to `mouse` do not reach the listed object. A new object per listing keeps one round's
  // profiles out of the next.
  agent::testing::FakeDeviceObject& listedMouse() override {
    keeping = std::make_shared<ProfileKeepingMouse>();
    *keeping = mouse;
    return *keeping;
  }
  // Makes the listed mouse the live device object holding `allApplications` and the
  // profiles, on the agent's loop.
  void makeLive(const Dictionary& allApplications) {
    // Touches the agent's state directly, so callers run it inside onLoop.
    agent->rig().devices.servedModelIds.insert(mouse.model);
    // The same object as the listed one, shared, so what the agent stores in it can be seen and
    // changed through `keeping`.
    agent->rig().devices.liveDevices.push_back(keeping);
    // Replaces the settings as a whole, so the caller passes the complete set for all
    // applications.
    keeping->settings = allApplications;
  }
  std::shared_ptr<ProfileKeepingMouse> keeping;

  // The Pivex mouse with application-specific settings on and the profiles `count` first
  // of kProfiles, each with its own settings.
  bool openWithProfiles(std::size_t count, Dictionary allApplications) {
    allApplications.set("onBoardingHasRun", true);  // no tour in the way of the notices
    // The forward button offers tasks 10, 58 and 61.
    allApplications.set(
        "controlIDPreferences",
        Value::dict({{"0x56", Value::dict({{"currentAssignment", 10},
                                           {"assignments", Value::dict({{"0x0a", Value::dict({{"default", true}})},
                                                                        {"0x3a", Value::dict({{"recommendedPriority", 1}})},
                                                                        {"0x3d", Value::dict({{"recommendedPriority", 2}})}})}})}}));
    // The callback runs before the window exists, so the page's first reading already finds the
    // live device and its profiles.
    return open(kPivexMouse, 3, allApplications, [&] {
      agent->onLoop([&] {
        makeLive(allApplications);
        auto& api = *agent->rig().api;
        for (std::size_t i = 0; i < count; ++i) {
          // The profile is added first and then given its settings by the same path.
          api.addProfileForPidUnitIdWithNameWithBundleIdWithAppPath(mouse.model, mouse.unit, kProfiles[i].name,
                                                                    "com.example.corvane-test", kProfiles[i].path);
          api.setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext(
              mouse.model, mouse.unit, profileSettings(i), kProfiles[i].path, "", 0);
        }
      });
    });
  }
  // Each value checks one thing after a copy: "kept" shows whether the entry was merged, 0x52
  // whether other controls survive, and the speed (11, 12, 13 for indexes 0, 1, 2) whether a
  // profile received another one's settings.
  static Dictionary profileSettings(std::size_t i) {
    return Dictionary{{"controlIDPreferences",
                       Value::dict({{"0x56", Value::dict({{"currentAssignment", 10}, {"assignmentData", Value::dict({{"kept", 1}})}})},
                                    {"0x52", Value::dict({{"currentAssignment", 61}})}})},
                      {"trackingSpeed", static_cast<std::int64_t>(11 + i)}};
  }
  // Asks the agent's own interface on its loop instead of the page, so the result is what the
  // agent holds, not what the window shows. An empty path reads the settings for all applications.
  Dictionary stored(const std::string& path) {
    Dictionary got;
    agent->onLoop([&] {
      got = agent->rig().api->getDeviceSettingsUnitIdForAppPathForSettingsGroup(mouse.model, mouse.unit, path, "");
    });
    return got;
  }
  // Null while the page has no popup, or has one of another type.
  assignment::AssignmentPopupViewController* popup() const {
    return dynamic_cast<assignment::AssignmentPopupViewController*>(mousePage()->assignmentPopupViewController());
  }
  // Opens the popup of the forward button (tag 3, control 0x56, on task 10) and picks
  // task 61 in it.
  bool pickTask61ForForward() {
    // click() moves the clock on by a second, so this press and the one on the row below are
    // separate clicks.
    click(dynamic_cast<QWidget*>(hotspot(3)));
    driver.settle();
    if (!popup()) {
      ADD_FAILURE() << "no popup";
      return false;
    }
    // Looked up in the open popup; it is null when the task is not among the listed ones.
    QWidget* row = prefpane::testing::rowOfTask(popup(), 61);
    if (!row) {
      ADD_FAILURE() << "task 61 not listed; working copy " << plist::Value(mousePage()->dictPreferences).describe() << " listed " << prefpane::testing::listedTasks(popup()).size();
      return false;
    }
    click(row);
    driver.settle();
    // Success is read from the popup's working settings, so a click that landed but changed
    // nothing counts as a failure.
    return taskOf(popup()->currentPopupSettings(), "0x56") == 61;
  }
  // Lets the window settle first, as the notice may still be on its way. The result is null when
  // the queue is empty or its front is another kind of notice.
  GenericModalNotificationWithTitleViewController* confirmation() {
    settleWindow(driver, loop);
    const auto& shown = window->modalQueue().arrayModalViewControllers();
    return shown.empty() ? nullptr : dynamic_cast<GenericModalNotificationWithTitleViewController*>(shown.front().get());
  }
  // A failed assertion in this helper ends the helper, not the calling test.
  void answer(bool ok) {
    GenericModalNotificationWithTitleViewController* asked = confirmation();
    ASSERT_NE(asked, nullptr) << "a confirmation is up";
    QAbstractButton* button = ok ? asked->OkButtonOutlet() : asked->cancelButtonOutlet();
    ASSERT_NE(button, nullptr);
    button->click();
    settleWindow(driver, loop);
  }
  // Calls with too few arguments or a value there that is not a string are left out, so a shorter
  // list than expected can also mean a malformed call.
  std::vector<std::string> pathsOf(const std::vector<Call>& calls, std::size_t index) const {
    std::vector<std::string> paths;
    for (const Call& call : calls)
      if (call.arguments.size() > index && call.arguments[index].asString())
        paths.push_back(*call.arguments[index].asString());
    return paths;
  }
  std::vector<std::string> profileReads() {
    syncWithAgent();
    std::vector<std::string> paths;
    // Index 2 is the path of a read. Empty paths are readings of all applications, which the page
    // makes for its own purposes and the tests here do not count.
    for (const std::string& path : pathsOf(agent->recordedCalls(kRead), 2))
      if (!path.empty()) paths.push_back(path);
    return paths;
  }
  bool logged(const std::string& text) const {
    for (const auto& line : log.lines)
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }
  // Null for a page on another base controller; the tests that use it open the Pivex mouse.
  KeyTableMousePage<PMouseSharedBaseController>* newest() const {
    return dynamic_cast<KeyTableMousePage<PMouseSharedBaseController>*>(page);
  }
};

TEST_F(MousePageProfiles, ApplyToAllCopiesTheControlIntoEveryProfileInTheAgentsOrder) {
  ASSERT_TRUE(openWithProfiles(3, {{"profilesEnabled", true}, {"trackingSpeed", 30}}));
  // Leaves the popup open with 0x56 changed from 10 to 61, the change that the button then
  // spreads.
  ASSERT_TRUE(pickTask61ForForward());
  const std::int64_t task = 61;
  ASSERT_NE(popup()->applyToAllButton(), nullptr);
  EXPECT_TRUE(popup()->applyToAllButton()->isVisibleTo(popup()->view())) << "offered for all applications";
  EXPECT_TRUE(popup()->applyToAllBadge()) << "a change made while offered";
  // Calls still under way must arrive before the clearing, or the reads and writes of opening and
  // picking would be counted with those of the copy.
  syncWithAgent();
  agent->clearCalls();
  log.lines.clear();

  popup()->applyToAllButton()->click();
  ASSERT_NE(confirmation(), nullptr);
  // The question is on screen at this point, so a read found here would mean that work began
  // before the user agreed.
  EXPECT_TRUE(profileReads().empty()) << "nothing before the answer";
  answer(true);

  const std::vector<std::string> inOrder = {kProfiles[0].path, kProfiles[1].path, kProfiles[2].path};
  EXPECT_EQ(profileReads(), inOrder);
  const auto written = agent->recordedCalls(kWrite);
  EXPECT_EQ(pathsOf(written, 3), inOrder);
  // Profile 0 started with 0x56 on 10, 0x52 on 61 and speed 11. It must end with 0x56 on 61, the
  // other two as they were, and its "kept" data still in the entry; the same goes for speeds 12
  // and 13.
  for (std::size_t i = 0; i < 3; ++i) {
    const Dictionary now = stored(kProfiles[i].path);
    EXPECT_EQ(taskOf(now, "0x56"), task) << kProfiles[i].path;
    EXPECT_EQ(taskOf(now, "0x52"), 61) << "a control only the profile has stays";
    EXPECT_EQ(now.getInteger("trackingSpeed"), static_cast<std::int64_t>(11 + i)) << "its other settings stay";
    const Dictionary* entry = now.getDict("controlIDPreferences")->getDict("0x56");
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->getDict("assignmentData"), nullptr) << "the profile's entry merged, not replaced";
  }
  EXPECT_EQ(taskOf(stored(""), "0x56"), task) << "all applications keep the pick";
  EXPECT_FALSE(popup()->applyToAllBadge()) << "every profile read: the badge goes";
  // The names are joined in the agent's order. The log was cleared before the click, so the line
  // comes from this run.
  EXPECT_TRUE(logged("analytics: apply_settings_to_all_profiles ok control_id=0x56 task_id=" + std::to_string(task) +
                     " profiles_installed=Test Editor,Test Viewer,Test Player"));
}

TEST_F(MousePageProfiles, CancelReadsAndWritesNoProfileAndKeepsTheBadge) {
  ASSERT_TRUE(openWithProfiles(2, {{"profilesEnabled", true}}));
  ASSERT_TRUE(pickTask61ForForward());
  const std::int64_t task = 61;
  syncWithAgent();
  agent->clearCalls();
  popup()->applyToAllButton()->click();
  // The pick itself stands; Cancel refuses only the copying.
  answer(false);
  EXPECT_TRUE(profileReads().empty());
  EXPECT_TRUE(agent->recordedCalls(kWrite).empty());
  EXPECT_TRUE(popup()->applyToAllBadge());
  // Still the value from profileSettings, read from the agent itself.
  EXPECT_EQ(taskOf(stored(kProfiles[0].path), "0x56"), 10);
  EXPECT_TRUE(logged("analytics: apply_settings_to_all_profiles cancel control_id=0x56 task_id=" + std::to_string(task) +
                     " profiles_installed=Test Editor,Test Viewer"));
}

TEST_F(MousePageProfiles, AProfileWhoseSettingsTheAgentDoesNotReturnIsSkippedAndTheBadgeStays) {
  ASSERT_TRUE(openWithProfiles(3, {{"profilesEnabled", true}}));
  // Emptied on the agent's loop after the profile was added, so the agent still lists the second
  // profile but has no settings to return for it.
  agent->onLoop([&] { keeping->byPath[kProfiles[1].path].clear(); });
  ASSERT_TRUE(pickTask61ForForward());
  syncWithAgent();
  agent->clearCalls();
  log.lines.clear();
  popup()->applyToAllButton()->click();
  answer(true);
  // All three are asked for, the empty one included: the failure shows only in the answer, and the
  // loop goes on to the third.
  EXPECT_EQ(profileReads(), (std::vector<std::string>{kProfiles[0].path, kProfiles[1].path, kProfiles[2].path}));
  EXPECT_EQ(pathsOf(agent->recordedCalls(kWrite), 3), (std::vector<std::string>{kProfiles[0].path, kProfiles[2].path}))
      << "the others are still written";
  EXPECT_TRUE(logged("could not retrieve profile settings. Moving on..."));
  EXPECT_TRUE(popup()->applyToAllBadge()) << "not every profile was written";
}

// Starting from the first row, each later row changes a single condition: the setting, the number
// of profiles, or the edited application.
TEST_F(MousePageProfiles, ThePopupOffersApplyToAllOnlyForAllApplicationsWithProfilesOn) {
  struct Case {
    const char* what;
    std::size_t profiles;
    bool profilesEnabled;
    const char* editing;
    bool offered;
  } const cases[] = {
      {"all applications with profiles on", 1, true, "", true},
      {"application-specific settings off", 1, false, "", false},
      {"no application profiles", 0, true, "", false},
      {"one application's profile", 1, true, kProfiles[0].path, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs its own agent and window, as the profiles are fixed before the page opens.
    TearDown();
    SetUp();
    ASSERT_TRUE(openWithProfiles(c.profiles, {{"profilesEnabled", c.profilesEnabled}}));
    // Set after opening, without a refresh: the answer is worked out from the current path when it
    // is asked for.
    page->currentConfiguredProfilePath = c.editing;
    EXPECT_EQ(mousePage()->applyToAllButtonVisible(), c.offered);
  }
}

TEST_F(MousePageProfiles, TheEventNamesThePopupsControlItsTaskAndTheProfiles) {
  const plist::Array profiles = {Value::dict({{"name", "Test Editor"}, {"path", "/usr/bin/corvane-test-editor"}})};
  // With no popup settings there is no control to name, so both control_id and task_id are left
  // out instead of sent empty.
  EXPECT_EQ(ApplyToAllProfiles::analyticsExtra({}, profiles),
            (Dictionary{{"profiles_installed", Value::array({"Test Editor"})}}));
  // An empty table of controls counts as no control, while the list of profiles is present even
  // with nothing in it.
  EXPECT_EQ(ApplyToAllProfiles::analyticsExtra({{"controlIDPreferences", Value::dict({})}}, {}),
            (Dictionary{{"profiles_installed", Value::array({})}}));
  // The control's key is passed on as the text it is stored under, "82", and the task as a number.
  const Dictionary popup = {{"controlIDPreferences", Value::dict({{"82", Value::dict({{"currentAssignment", 56}})}})}};
  EXPECT_EQ(ApplyToAllProfiles::analyticsExtra(popup, profiles),
            (Dictionary{{"control_id", "82"}, {"task_id", 56}, {"profiles_installed", Value::array({"Test Editor"})}}));
}

// The all-applications settings and an application profile the agent made locked, with the
// values of the moment put aside.
const Dictionary kAllApplications = {{"trackingSpeed", 40}, {"scrollingSpeed", 30}, {"smoothScrolling", true},
                                     {"profilesEnabled", true}, {"onBoardingHasRun", true}};
// The starting point of the switch tests: locked, never activated, and with put-aside values equal
// to those in force. Tests change single keys so that the two sets can be told apart.
Dictionary agentMadeProfile() {
  return Dictionary{{"trackingSpeed", 40},
                    {"scrollingSpeed", 30},
                    {"pointAndScrollLockedState", true},
                    {"pointAndScrollAppSpecificPreviouslyActivated", false},
                    {"lockedSettings", Value::dict({{"trackingSpeed", 40}, {"scrollingSpeed", 30}})}};
}

// Opens the page on one application's profile and flips its point-and-scroll switch. Opening ends
// with the recorded calls cleared, so what a test finds afterwards was sent by its own steps.
class PointAndScrollSwitch : public MousePageProfiles {
 protected:
  // Opens the Pivex mouse on the profile of kProfiles[0] stored as `profile`.
  bool openOnProfile(const Dictionary& profile) {
    if (!open(kPivexMouse, 3, kAllApplications, [&] {
          agent->onLoop([&] {
            // Made live before the profile is added, so the profile's settings go into the object
            // that later reads come from.
            makeLive(kAllApplications);
            auto& api = *agent->rig().api;
            api.addProfileForPidUnitIdWithNameWithBundleIdWithAppPath(mouse.model, mouse.unit, kProfiles[0].name,
                                                                      "com.example.corvane-test", kProfiles[0].path);
            api.setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext(mouse.model, mouse.unit, profile,
                                                                                         kProfiles[0].path, "", 0);
          });
        }))
      return false;
    // The page opens on all applications. The path has to be set before the refresh, which then
    // reads that profile.
    page->currentConfiguredProfilePath = kProfiles[0].path;
    page->refreshDeviceSettings();
    driver.settle();
    // Waits for the calls of the refresh before clearing them; a late one would spoil the counts
    // of the test.
    syncWithAgent();
    agent->clearCalls();
    return true;
  }
  QBUIThumbSwitch* lockSwitch() const { return newest()->outlets.enableAppSpecificPointScrollSettingsButton; }
  // The user flips the switch and answers.
  void flip(bool ok) {
    QBUIThumbSwitch* s = lockSwitch();
    ASSERT_NE(s, nullptr);
    // Keeps two flips in one test a second apart, so the later press is a click of its own.
    clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(s, Qt::LeftButton, {}, s->rect().center());
    driver.advanceBy(0);
    answer(ok);
  }
  // The one write of the edited profile since the last clearing.
  Dictionary profileWrite() {
    const auto all = writes();
    // Does not stop the test, since a function with a result cannot use a fatal assertion; without
    // any write the caller gets an empty dictionary. A second call in one test needs clearCalls()
    // in between.
    EXPECT_EQ(all.size(), 1u);
    if (all.empty()) return {};
    // Index 3 is the path, so a write that went to all applications by mistake is caught here.
    EXPECT_EQ(all.back().arguments[3], Value(kProfiles[0].path));
    return lastWrite();
  }
  // True only with all four controls enabled; a false result means that at least one is disabled.
  bool controlsEnabled() const {
    return mousePage()->trackingSpeedOutlet->isEnabled() && mousePage()->scrollingSpeedOutlet->isEnabled() &&
           newest()->outlets.scrollForceSliderOutlet->isEnabled() && newest()->outlets.pivexIndexOutlet->isEnabled();
  }
};

TEST_F(PointAndScrollSwitch, OnlyAnApplicationsProfileShowsTheSwitchAndALockedOneDisablesTheControls) {
  ASSERT_TRUE(openOnProfile(agentMadeProfile()));
  ASSERT_NE(lockSwitch(), nullptr);
  EXPECT_FALSE(lockSwitch()->isHidden());
  // State 0 is off: a profile that is locked follows all applications.
  EXPECT_EQ(lockSwitch()->state(), 0) << "a locked profile";
  EXPECT_FALSE(controlsEnabled());
  EXPECT_TRUE(writes().empty()) << "showing sends nothing";

  // Back to all applications in the same window, which shows that hiding the switch and enabling
  // the controls depend on the edited path, not on how the page was opened.
  page->currentConfiguredProfilePath.clear();
  page->refreshDeviceSettings();
  EXPECT_TRUE(lockSwitch()->isHidden());
  EXPECT_TRUE(newest()->outlets.enableAppSpecificPointScrollSettingsLabel->isHidden());
  EXPECT_TRUE(controlsEnabled()) << "all applications are never locked";
}

TEST_F(PointAndScrollSwitch, TurnedOnTheFirstTimeThePutAsideValuesAreDropped) {
  Dictionary profile = agentMadeProfile();
  // Unlike the 40 and 30 in force, so the test can tell which set is shown and which is sent.
  profile.set("lockedSettings", Value::dict({{"trackingSpeed", 5}, {"scrollingSpeed", 6}}));
  ASSERT_TRUE(openOnProfile(profile));
  EXPECT_EQ(mousePage()->trackingSpeedOutlet->value(), 5) << "the put-aside values show, disabled";
  flip(true);
  const Dictionary sent = profileWrite();
  // Turning on unlocks the profile, marks it as activated once and empties the put-aside table. As
  // it had not been activated before, the 5 is discarded and the 40 it had received becomes its
  // own value.
  EXPECT_FALSE(sent.getBool("pointAndScrollLockedState", true));
  EXPECT_TRUE(sent.getBool("pointAndScrollAppSpecificPreviouslyActivated", false));
  ASSERT_NE(sent.getDict("lockedSettings"), nullptr);
  EXPECT_TRUE(sent.getDict("lockedSettings")->empty());
  EXPECT_EQ(sent.getInteger("trackingSpeed"), 40) << "the profile's received value, never activated before";
  EXPECT_EQ(mousePage()->trackingSpeedOutlet->value(), 40);
  EXPECT_EQ(lockSwitch()->state(), 1);
  EXPECT_TRUE(controlsEnabled());
  EXPECT_TRUE(logged("analytics: point_scroll_settings_toggle on ok"));
}

TEST_F(PointAndScrollSwitch, TurnedOffAndOnTheProfileGetsItsOwnValuesBack) {
  // A profile in use with its own 70 and 80, against 40 and 30 for all applications, and nothing
  // put aside.
  Dictionary own = agentMadeProfile();
  own.set("pointAndScrollLockedState", false);
  own.set("pointAndScrollAppSpecificPreviouslyActivated", true);
  own.set("lockedSettings", Value::dict({}));
  own.set("trackingSpeed", 70);
  own.set("scrollingSpeed", 80);
  ASSERT_TRUE(openOnProfile(own));
  EXPECT_EQ(lockSwitch()->state(), 1);
  EXPECT_TRUE(controlsEnabled());

  flip(true);  // the switch goes off
  // The sets change places: 70 and 80 move into lockedSettings, while 40 and 30 are written as the
  // values in force.
  const Dictionary off = profileWrite();
  EXPECT_TRUE(off.getBool("pointAndScrollLockedState", false));
  ASSERT_NE(off.getDict("lockedSettings"), nullptr);
  EXPECT_EQ(off.getDict("lockedSettings")->getInteger("trackingSpeed"), 70) << "its own values put aside";
  EXPECT_EQ(off.getDict("lockedSettings")->getInteger("scrollingSpeed"), 80);
  EXPECT_EQ(off.getInteger("trackingSpeed"), 40) << "all applications' value sent";
  EXPECT_EQ(off.getInteger("scrollingSpeed"), 30);
  EXPECT_TRUE(off.getBool("smoothScrolling", false)) << "a locked key without its value on display";
  EXPECT_FALSE(controlsEnabled());
  // The all-applications values are fetched from the agent at this moment. The last read is the
  // one checked, as others may come before it.
  const auto reads = agent->recordedCalls(kRead);
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads.back().arguments[2], Value("")) << "all applications read";
  EXPECT_EQ(reads.back().arguments[3], Value("")) << "from the default group";

  // Without this, profileWrite() would find the write of the first flip as well and fail its count
  // of one.
  agent->clearCalls();
  flip(true);  // back on
  // The way back: the profile was activated before, so 70 and 80 are taken out of lockedSettings,
  // which ends up empty, instead of being dropped as on a first activation.
  const Dictionary on = profileWrite();
  EXPECT_FALSE(on.getBool("pointAndScrollLockedState", true));
  EXPECT_EQ(on.getInteger("trackingSpeed"), 70);
  EXPECT_EQ(on.getInteger("scrollingSpeed"), 80);
  EXPECT_TRUE(on.getDict("lockedSettings")->empty());
  EXPECT_EQ(mousePage()->trackingSpeedOutlet->value(), 70);
  EXPECT_TRUE(controlsEnabled());
  EXPECT_EQ(stored(kProfiles[0].path).getInteger("trackingSpeed"), 70) << "the agent holds it";
}

TEST_F(PointAndScrollSwitch, CancelTurnsTheSwitchBackAndSendsNothing) {
  ASSERT_TRUE(openOnProfile(agentMadeProfile()));
  // The click has already moved the switch when the question appears, so Cancel has to move it
  // back to 0.
  flip(false);
  EXPECT_EQ(lockSwitch()->state(), 0);
  EXPECT_TRUE(writes().empty());
  EXPECT_FALSE(controlsEnabled());
  EXPECT_TRUE(logged("analytics: point_scroll_settings_toggle on cancel")) << "the state the user chose";
}

TEST_F(PointAndScrollSwitch, ALockedProfileSendsAllApplicationsValuesWhateverItsControlsShow) {
  Dictionary profile = agentMadeProfile();
  // Only one key is put aside, with a value that differs from the 40 in force, so the slider and
  // the stored setting disagree on purpose.
  profile.set("lockedSettings", Value::dict({{"trackingSpeed", 5}}));
  ASSERT_TRUE(openOnProfile(profile));
  EXPECT_EQ(mousePage()->trackingSpeedOutlet->value(), 5);
  // Sends without any change by the user. Taking the slider's 5 here would overwrite the
  // all-applications value that a locked profile has to carry.
  page->sendCurrentUISettingsToDaemon();
  const Dictionary sent = profileWrite();
  EXPECT_EQ(sent.getInteger("trackingSpeed"), 40) << "the received (all applications) value";
  EXPECT_EQ(*sent.getDict("lockedSettings"), (Dictionary{{"trackingSpeed", 5}})) << "the put-aside values unchanged";
  EXPECT_FALSE(sent.contains("pivexButtonWheelMode")) << "a locked key the working copy lacks is not sent";
}

TEST_F(PointAndScrollSwitch, ARestoredApplicationProfileComesBackLockedWithAllApplicationsValuesPutAside) {
  Dictionary own = agentMadeProfile();
  // Unlocked, activated and with its own speed of 70, so every key checked after the restore has
  // to change.
  own.set("pointAndScrollLockedState", false);
  own.set("pointAndScrollAppSpecificPreviouslyActivated", true);
  own.set("lockedSettings", Value::dict({}));
  own.set("trackingSpeed", 70);
  ASSERT_TRUE(openOnProfile(own));
  page->restoreDefaultSettings();
  // The restore goes on after the call returns; the agent is read only once the window has
  // settled.
  settleWindow(driver, loop);
  const Dictionary restored = stored(kProfiles[0].path);
  // The profile is back in the state of one just made by the agent: locked, not activated, 40 and
  // 30 put aside and in force, the 70 gone.
  EXPECT_TRUE(restored.getBool("pointAndScrollLockedState", false));
  EXPECT_FALSE(restored.getBool("pointAndScrollAppSpecificPreviouslyActivated", true));
  ASSERT_NE(restored.getDict("lockedSettings"), nullptr);
  EXPECT_EQ(restored.getDict("lockedSettings")->getInteger("trackingSpeed"), 40) << "all applications' value put aside";
  EXPECT_EQ(restored.getDict("lockedSettings")->getInteger("scrollingSpeed"), 30);
  EXPECT_FALSE(restored.getDict("lockedSettings")->contains("pivexButtonWheelMode")) << "what the defaults lack stays out";
  EXPECT_EQ(restored.getInteger("trackingSpeed"), 40) << "and in force";
  EXPECT_EQ(lockSwitch()->state(), 0) << "shown locked";
  EXPECT_FALSE(controlsEnabled());

  // The second half restores all applications in the same window; the refresh makes the page leave
  // the profile first.
  page->currentConfiguredProfilePath.clear();
  page->refreshDeviceSettings();
  page->restoreDefaultSettings();
  settleWindow(driver, loop);
  const Dictionary all = stored("");
  // These keys describe a profile's relation to all applications, so they must be absent there,
  // not merely false or empty.
  for (const char* key : {"pointAndScrollLockedState", "lockedSettings", "pointAndScrollAppSpecificPreviouslyActivated"})
    EXPECT_FALSE(all.contains(key)) << "all applications never carry " << key;
}

}  // namespace
}  // namespace prefpane::mousepages::testing
