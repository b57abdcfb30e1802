// The keyboard with plug-in profiles over the fake agent: its first-showing rules (the mark
// stored and the tour queued once; the agent's record that the tour ran or a tour waiting
// keeps it from coming again) and applying a key's assignment to all profiles after the
// user's OK, which a task moving within a document never is.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/KeyboardPages/PluginProfileKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/tests/CataloguePageOnFakeAgent.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"

namespace prefpane::testing {
namespace {

using keyboardpages::DeviceTourSheet;
using keyboardpages::PluginProfileKeyboardPage;

class PluginProfiles : public CataloguePageOnFakeAgent {
 protected:
  bool tourWaiting() const { return pane->modalQueue().isModalNotificationPendingForClass<DeviceTourSheet>(); }
  bool tourShown() const { return pane->modalQueue().isModalNotificationShowingForClass<DeviceTourSheet>(); }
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
    ASSERT_NE(page->assignmentPopupViewController(), nullptr);
    clearAgentCalls();
    page->applyToAllClicked();
    settleWindow(driver, loop);
    const auto& shown = pane->modalQueue().arrayModalViewControllers();
    ASSERT_FALSE(shown.empty());
    auto* confirmation = dynamic_cast<GenericModalNotificationWithTitleViewController*>(shown.front().get());
    ASSERT_NE(confirmation, nullptr);
    ASSERT_NE(confirmation->OkButtonOutlet(), nullptr);
    confirmation->OkButtonOutlet()->click();
    settleWindow(driver, loop);
  }
  // The page over settings in which F12 (control 0xE9) has `task`.
  void openWithF12On(std::int64_t task) {
    page = openOn<PluginProfileKeyboardPage>(
        {0x2B365}, {{"onboardingOpened", true},
                    {"controlIDPreferences",
                     plist::Value::dict({{"0xe9", plist::Value::dict({{"currentAssignment", task}})}})}});
    ASSERT_NE(page, nullptr);
  }
  PluginProfileKeyboardPage* page = nullptr;
};

TEST_F(PluginProfiles, TheFirstShowingStoresTheMarkAndQueuesTheTourAtItsStart) {
  page = openOn<PluginProfileKeyboardPage>({0x2B365});
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(plainWrites(0x2B365), (std::vector<plist::Dictionary>{{{"onboardingOpened", true}}}));
  EXPECT_TRUE(tourWaiting() || tourShown());
  clearAgentCalls();
  page->viewDidSlideOnScreen();
  EXPECT_TRUE(plainWrites(0x2B365).empty());
}

TEST_F(PluginProfiles, ATourThatRanOrWaitsIsNotQueuedAgain) {
  page = openOn<PluginProfileKeyboardPage>({0x2B365}, {{"onboardingOpened", true}, {"onBoardingHasRun", true}});
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(tourWaiting() || tourShown());
  page->onboardingOpened = false;
  clearAgentCalls();
  page->viewDidSlideOnScreen();
  EXPECT_EQ(plainWrites(0x2B365), (std::vector<plist::Dictionary>{{{"onboardingOpened", true}}}));
  EXPECT_FALSE(tourWaiting() || tourShown()) << "the agent says the tour ran";
  EXPECT_TRUE(logged("0x2b365 onboarding already ran previously"));

  page->showOnboardingClicked();
  ASSERT_TRUE(tourWaiting() || tourShown());
  page->onboardingOpened = false;
  page->viewDidSlideOnScreen();
  EXPECT_TRUE(logged("0x2b365 onboarding controller")) << "one tour at a time";
}

TEST_F(PluginProfiles, AKeyMovingWithinADocumentIsNotAppliedToAllProfilesAfterOk) {
  openWithF12On(239);
  applyF12ToAllWithOk();
  EXPECT_TRUE(logged("analytics: apply_settings_to_all_profiles ok"));
  EXPECT_TRUE(calls("getProfilesListForPidUnitId").empty()) << "stopped before the profiles";
  EXPECT_TRUE(calls("setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup").empty());
  EXPECT_TRUE(settingsWrites().empty());
}

TEST_F(PluginProfiles, AnyOtherKeyGoesToEveryProfileAfterOk) {
  openWithF12On(58);
  applyF12ToAllWithOk();
  EXPECT_EQ(calls("getProfilesListForPidUnitId").size(), 1u);
  EXPECT_TRUE(logged("About to apply the following settings to all profiles:"));
}

}  // namespace
}  // namespace prefpane::testing
