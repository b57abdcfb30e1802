// The keyboard with plug-in profiles over the fake agent: its first-showing rules (the mark
// stored and the tour queued once; the agent's record that the tour ran or a tour waiting
// keeps it from coming again) and applying a key's assignment to all profiles after the
// user's OK, which a task moving within a document never is; for an application profile
// with a plug-in, the plug-in's task names and texts (from the manifests the agent points
// at) and the restore of the plug-in's own assignments.

#include <gtest/gtest.h>

#include <QTest>

#include <fstream>

#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/KeyboardPages/PluginProfileKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/tests/CataloguePageOnFakeAgent.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Notices/RestoreDefaultsPanelViewController.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"

namespace prefpane::testing {
namespace {

using keyboardpages::DeviceTourSheet;
using keyboardpages::PluginProfileKeyboardPage;

// The tests share one pattern: open the page, empty the agent's call record with clearAgentCalls,
// do one step, then look at the calls, the modal queue or the log. What opening the page itself
// sent to the agent therefore doesn't count in the later checks, unless a test looks before
// clearing.
class PluginProfiles : public CataloguePageOnFakeAgent {
 protected:
  // The queue tells a notification that waits from one that is up. The tests mostly accept either,
  // because a queued tour may already have been brought up by the time they look.
  bool tourWaiting() const { return window->modalQueue().isModalNotificationPendingForClass<DeviceTourSheet>(); }
  bool tourShown() const { return window->modalQueue().isModalNotificationShowingForClass<DeviceTourSheet>(); }
  // Matches a part of a line and searches everything in the log, so a line written by an earlier
  // step of the same test also counts.
  bool logged(const std::string& text) const {
    for (const auto& line : log.lines)
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }
  // Opens the popup of F12 (control 0xE9), then asks to apply it to all profiles and answers OK.
  void applyF12ToAllWithOk() {
    clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(page->hotspotOutlet("FnF12"), Qt::LeftButton, {}, QPoint(20, 15));
    driver.advanceBy(0);
    // gtest's ASSERT macros need a void function and leave only that function, so a failure here
    // ends the helper while the calling test runs on.
    ASSERT_NE(page->assignmentPopupViewController(), nullptr);
    // Cleared after the popup has opened, so that the callers' counts cover just the request and
    // the OK.
    clearAgentCalls();
    page->applyToAllClicked();
    settleWindow(driver, loop);
    const auto& shown = window->modalQueue().arrayModalViewControllers();
    ASSERT_FALSE(shown.empty());
    // The cast also checks that the front entry is the confirmation and not, for instance, a tour
    // that got there first.
    auto* confirmation = dynamic_cast<GenericModalNotificationWithTitleViewController*>(shown.front().get());
    ASSERT_NE(confirmation, nullptr);
    ASSERT_NE(confirmation->OkButtonOutlet(), nullptr);
    confirmation->OkButtonOutlet()->click();
    // The work behind the OK has to run before the caller counts the agent's calls.
    settleWindow(driver, loop);
  }
  // The page over settings in which F12 (control 0xE9) has `task`.
  void openWithF12On(std::int64_t task) {
    // The stored onboardingOpened mark keeps the opening from queuing a tour, which would
    // otherwise compete with the confirmation for the front of the modal queue. The control's key
    // is its number as lower-case hexadecimal text, "0xe9".
    page = openOn<PluginProfileKeyboardPage>(
        {0x2B365}, {{"onboardingOpened", true},
                    {"controlIDPreferences",
                     plist::Value::dict({{"0xe9", plist::Value::dict({{"currentAssignment", task}})}})}});
    ASSERT_NE(page, nullptr);
  }
  PluginProfileKeyboardPage* page = nullptr;
};

TEST_F(PluginProfiles, TheFirstShowingStoresTheMarkAndQueuesTheTourAtItsStart) {
  // No settings are given, so the mark is missing and this counts as the first showing.
  page = openOn<PluginProfileKeyboardPage>({0x2B365});
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(plainWrites(0x2B365), (std::vector<plist::Dictionary>{{{"onboardingOpened", true}}}));
  EXPECT_TRUE(tourWaiting() || tourShown());
  clearAgentCalls();
  // A second showing finds the mark set on the page and sends no further write.
  page->viewDidSlideOnScreen();
  EXPECT_TRUE(plainWrites(0x2B365).empty());
}

TEST_F(PluginProfiles, ATourThatRanOrWaitsIsNotQueuedAgain) {
  page = openOn<PluginProfileKeyboardPage>({0x2B365}, {{"onboardingOpened", true}, {"onBoardingHasRun", true}});
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(tourWaiting() || tourShown());
  // Taking the mark off the page makes the next showing count as a first one again. The mark is
  // then written once more, but the agent's onBoardingHasRun still holds the tour back, which
  // shows that the two are separate conditions.
  page->onboardingOpened = false;
  clearAgentCalls();
  page->viewDidSlideOnScreen();
  EXPECT_EQ(plainWrites(0x2B365), (std::vector<plist::Dictionary>{{{"onboardingOpened", true}}}));
  EXPECT_FALSE(tourWaiting() || tourShown()) << "the agent says the tour ran";
  EXPECT_TRUE(logged("0x2b365 onboarding already ran previously"));

  // The button brings the tour even though the agent says it has run; that record only holds back
  // the automatic one.
  page->showOnboardingClicked();
  ASSERT_TRUE(tourWaiting() || tourShown());
  page->onboardingOpened = false;
  page->viewDidSlideOnScreen();
  EXPECT_TRUE(logged("0x2b365 onboarding controller")) << "one tour at a time";
}

// Where the window installs the families' tours, the page's tour is the family's.
TEST_F(PluginProfiles, AFamilysTourWaitingKeepsAnotherFromBeingQueued) {
  // A tour type of its own, so that the queue can be asked for exactly this tour and not for
  // DeviceTourSheet.
  struct FamilyTour final : OnboardingViewController {
    using OnboardingViewController::OnboardingViewController;
    const char* className() const override { return "X_2b365OnboardingViewController"; }
  };
  // Counts how often a tour is built. It tells a tour that was never made from one that was made
  // and then dropped.
  int made = 0;
  guidedTours = [&](std::uint32_t, std::uint32_t, std::uint32_t, int,
                    const plist::Array&) -> std::shared_ptr<OnboardingViewController> {
    ++made;
    return std::make_shared<FamilyTour>(keylessResources());
  };
  // With onBoardingHasRun false, the agent's record can't be what stops the second tour below;
  // only the waiting one is left as the reason.
  page = openOn<PluginProfileKeyboardPage>({0x2B365}, {{"onboardingOpened", true}, {"onBoardingHasRun", false}});
  ASSERT_NE(page, nullptr);
  // A notice is up: the tour the button asks for waits behind it.
  window->modalQueue().addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(
      std::make_shared<GenericModalNotificationViewController>(keylessResources()),
      [](QWidget*, std::int64_t, std::optional<bool>) {}, window->mainWindow());
  page->showOnboardingClicked();
  // One, after the button: opening the page with the mark stored built no tour.
  ASSERT_EQ(made, 1);
  ASSERT_TRUE(window->modalQueue().isModalNotificationPendingForClass<FamilyTour>());
  const size_t queued = window->modalQueue().queuedCount();
  page->onboardingOpened = false;
  // With the mark taken off, this showing would queue a tour if none were waiting. Both the
  // builder's count and the queue's length must stay as they were.
  page->viewDidSlideOnScreen();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(window->modalQueue().queuedCount(), queued);
  // The text has to match the logged line letter for letter.
  EXPECT_TRUE(logged("0x2b365 onboarding controller already in penging list"));
}

TEST_F(PluginProfiles, AKeyMovingWithinADocumentIsNotAppliedToAllProfilesAfterOk) {
  // 239 is the task that moves within a document. The confirmation still comes up and takes the
  // OK; the page stops only after that, so the refusal shows in the agent's calls and not in the
  // sheet.
  openWithF12On(239);
  applyF12ToAllWithOk();
  // The event names the popup's control and the profiles (read for it alone).
  EXPECT_TRUE(logged("analytics: apply_settings_to_all_profiles ok control_id="));
  EXPECT_EQ(calls("getProfilesListForPidUnitId").size(), 1u);
  EXPECT_TRUE(calls("getDeviceSettingsUnitIdForAppPathForSettingsGroup").empty()) << "stopped before the profiles";
  EXPECT_TRUE(calls("setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup").empty());
  EXPECT_TRUE(settingsWrites().empty());
}

TEST_F(PluginProfiles, AnyOtherKeyGoesToEveryProfileAfterOk) {
  // 58 is an ordinary task, the counterpart to 239 above: the same steps now read the profile list
  // a second time.
  openWithF12On(58);
  applyF12ToAllWithOk();
  // Read for the event's profile names, then for the copy.
  EXPECT_EQ(calls("getProfilesListForPidUnitId").size(), 2u);
  EXPECT_TRUE(logged("About to apply the following settings to all profiles:"));
}


// The agent's plug-in host with one plug-in for one application, supported by the 0x2B365,
// its manifests in a folder of the test's.
class OnePluginHost final : public agent::PluginHost {
 public:
  // Also the prefix of the plug-in's task names: the manifest's "crop" becomes this text followed
  // by ":crop".
  static constexpr const char* kGuid = "5f0c2a7e-1b34-4c1d-9e2f-0a1b2c3d4e5f";
  static constexpr const char* kApplication = "/usr/bin/photo-studio";
  explicit OnePluginHost(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::optional<std::string> pluginWithExecutablePath(const std::string& path) override {
    return path == kApplication ? std::optional<std::string>(kGuid) : std::nullopt;
  }
  // The single entry is index 0 for model 0x2B365; a further index or another model gives nothing.
  std::optional<ProfileInfo> pluginProfileInfoAtIndex(std::int32_t index, std::uint32_t model) override {
    if (index != 0 || model != 0x2B365) return std::nullopt;
    return ProfileInfo{kGuid, kApplication, "Photo Studio"};
  }
  // A manifest is reported only if its file exists in the folder, so what SetUp writes there
  // decides which ones the page gets to read.
  std::optional<std::string> manifestFilePath(std::uint32_t model, const std::string& name,
                                              const std::string& guid) override {
    if (model != 0x2B365 || guid != kGuid || !std::filesystem::exists(folder_ / name)) return std::nullopt;
    return (folder_ / name).string();
  }
  std::optional<std::string> pluginLanguagesPath(const std::string& guid) override {
    return guid == kGuid ? std::optional<std::string>((folder_ / "languages").string()) : std::nullopt;
  }

 private:
  std::filesystem::path folder_;
};

class PluginProfileTasks : public PluginProfiles {
 protected:
  void SetUp() override {
    PluginProfiles::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be checked here
    // before going on with a fixture that isn't set up.
    if (IsSkipped()) return;
    std::filesystem::create_directories(manifests / "languages");
    // Five records, of which two are usable: "crop" and "rotate_left". The others lack an id, lack
    // a name or have a negative id.
    std::ofstream(manifests / "tools.json")
        << R"({"tasks": [{"name": "crop", "mac_id": 9001}, {"name": "rotate_left", "mac_id": 9002},)"
           R"( {"name": "no_id"}, {"mac_id": 9003}, {"name": "negative", "mac_id": -4}]})";
    std::ofstream(manifests / "languages" / "en.json")
        << R"({"LocalizedStrings": [{"ID": "crop", "value": "Crop photo"}, {"ID": "rotate_left", "value": "Rotate left"}]})";
    // Matches the en.json written above, so the texts don't depend on the language of the machine.
    pluginTexts.setLanguageForTesting("en");
    // The agent again, with the plug-in host.
    agent.reset();
    agent = std::make_unique<agent::testing::ServedAgent>(
        bus->address(), nullptr,
        [folder = manifests.path()](agent::Neighbours& n) { n.plugins = std::make_shared<OnePluginHost>(folder); });
  }
  // An empty path means all applications. The path is set first because the call after it passes
  // on only whether all applications are meant.
  void editProfile(const std::string& path) {
    page->currentConfiguredProfilePath = path;
    page->userSelectedAllAplicationsOrSpecificProfile(path.empty());
  }
  // Leaves the hotspot again after reading, so that the next call enters it afresh and gets the
  // text for the profile then being edited.
  std::string tipOf(const char* outlet) {
    page->hotspotEntered(page->hotspotOutlet(outlet));
    const std::string text = page->hoverTip->text().toStdString();
    page->hotspotExited(page->hotspotOutlet(outlet));
    return text;
  }
  corv::testing::TempDir manifests;
};

TEST_F(PluginProfileTasks, AnApplicationsPluginNamesItsTasksWithItsOwnTexts) {
  openWithF12On(9001);
  const std::string crop = std::string(OnePluginHost::kGuid) + ":crop";
  // Taken while all applications are edited, as the text to which the tip must return once the
  // plug-in no longer applies.
  const std::string baseText = tipOf("FnF12");
  EXPECT_NE(baseText, "Crop photo");

  editProfile(OnePluginHost::kApplication);
  ASSERT_TRUE(page->profileTaskIdMappings());
  EXPECT_EQ(*page->profileTaskIdMappings(),
            (std::map<std::int64_t, std::string>{{9001, crop}, {9002, std::string(OnePluginHost::kGuid) + ":rotate_left"}}))
      << "records without a name or a usable id are left out";
  // The plug-in's names are added to the standard ones: 9001 gets the plug-in's name, while 58
  // keeps its default.
  EXPECT_EQ(page->taskIdMappings().nameForTaskId(9001), crop);
  EXPECT_EQ(page->taskIdMappings().nameForTaskId(58), TaskIdMappings::defaultsForDeviceType(0).nameForTaskId(58));
  // The language file lists the text under plain "crop"; the page keeps it under the name with the
  // guid in front, the same form that the task mapping gives.
  EXPECT_EQ(page->localizedEntries()[crop], "Crop photo");
  EXPECT_EQ(tipOf("FnF12"), "Crop photo");

  // The popup of the key shows the plug-in's text for its task.
  clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(page->hotspotOutlet("FnF12"), Qt::LeftButton, {}, QPoint(20, 15));
  driver.advanceBy(0);
  auto* popup = dynamic_cast<assignment::AssignmentPopupViewController*>(page->assignmentPopupViewController());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->localizedStringForKey(crop), "Crop photo");
  // The popup is closed and given time to go before the profile changes under it.
  page->requestPopupClose(2);
  driver.settle(300);

  // Going back to all applications drops the plug-in's texts and names, so 9001 has no name again
  // although F12 is still assigned to it.
  editProfile("");
  EXPECT_TRUE(page->localizedEntries().empty());
  EXPECT_FALSE(page->taskIdMappings().nameForTaskId(9001));
  EXPECT_EQ(tipOf("FnF12"), baseText);

  editProfile("/usr/bin/text-editor");
  EXPECT_FALSE(page->profileTaskIdMappings());
  EXPECT_TRUE(logged("There is no plugin for: /usr/bin/text-editor"));
  EXPECT_EQ(tipOf("FnF12"), baseText);
}

TEST_F(PluginProfileTasks, TheRestoreButtonsConfirmationNamesAnApplicationWithAPlugin) {
  BuildWindowTexts texts;
  // Set before the page opens, because the message is compared word for word and needs the
  // window's texts.
  windowResources = &texts.resources();
  openWithF12On(58);
  // The confirmation the window shows after a click on the page's restore button.
  auto confirmation = [&]() -> std::optional<QString> {
    QTest::mouseClick(page->restoreDefaultsButtonOutlet, Qt::LeftButton);
    settleWindow(driver, loop);
    const auto& shown = window->modalQueue().arrayModalViewControllers();
    // EXPECT and not ASSERT, because the lambda returns a value. The placeholder results below
    // keep it going after a failure has been recorded.
    EXPECT_FALSE(shown.empty());
    if (shown.empty()) return QString("(none)");
    auto* panel = dynamic_cast<RestoreDefaultsPanelViewController*>(shown.front().get());
    EXPECT_NE(panel, nullptr);
    const std::optional<QString> text = panel ? panel->messageText() : QString("(other)");
    // Takes the panel away without pressing its buttons, so that the next call finds its own panel
    // at the front.
    window->modalQueue().removeModalNotificationWithViewController(shown.front());
    settleWindow(driver, loop);
    return text;
  };
  const std::optional<QString> plain = confirmation();
  EXPECT_FALSE(plain && plain->contains("plug-in"));
  editProfile(OnePluginHost::kApplication);
  // The application is named by the last part of its path, "photo-studio", and not by the host's
  // display name "Photo Studio".
  EXPECT_EQ(confirmation(),
            QString("Restore the default settings of the keys for photo-studio, with the assignments of its plug-in?"));
  editProfile("/usr/bin/text-editor");
  const std::optional<QString> other = confirmation();
  // The streamed text is evaluated only on failure, and the check can fail only if there is a
  // message, so the dereference never meets an empty optional.
  EXPECT_FALSE(other && other->contains("plug-in")) << other->toStdString();
}

TEST_F(PluginProfileTasks, ARestoreForAnApplicationWithAPluginPutsThePluginsAssignmentsBack) {
  openWithF12On(58);
  // The record is cleared once for all three restores, so the single call found at the end also
  // proves that the first two sent none.
  clearAgentCalls();
  page->restoreDefaultSettings();
  EXPECT_TRUE(calls("restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath").empty())
      << "all applications";

  editProfile("/usr/bin/text-editor");
  page->restoreDefaultSettings();
  EXPECT_TRUE(calls("restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath").empty())
      << "no plug-in for the application";

  editProfile(OnePluginHost::kApplication);
  page->restoreDefaultSettings();
  const auto restores = calls("restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath");
  ASSERT_EQ(restores.size(), 1u);
  // The arguments follow the order in the call's name: model, unit, plug-in, application path. The
  // plug-in is passed as its guid.
  EXPECT_EQ(restores[0].arguments.at(0).asInt64(), 0x2B365);
  EXPECT_EQ(restores[0].arguments.at(1).asInt64(), page->unitId());
  EXPECT_EQ(restores[0].arguments.at(2), plist::Value(OnePluginHost::kGuid));
  EXPECT_EQ(restores[0].arguments.at(3), plist::Value(OnePluginHost::kApplication));
}

}  // namespace
}  // namespace prefpane::testing
