// The newest mouse pages' guided tour over the fake agent: queued at its beginning the
// first time a page slides on and never twice while it waits or shows; once the agent
// says it ran, not again; the tour button while a tour shows opens none; profiles chosen in
// the application-specific settings popup open it on its application search instead.

#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/MousePages/NewestMousePage.h"
#include "Mac/PreferencePane/MousePages/tests/MousePageOnFakeAgent.h"

namespace prefpane::mousepages::testing {
namespace {

using keyboardpages::DeviceTourSheet;

class MousePageTourOnFakeAgent : public MousePageOnFakeAgent {
 protected:
  // The tours queued or shown; a shown one's text names `device` (when given) and no keyboard.
  std::size_t tours(const char* device = nullptr) {
    settleWindow(driver, loop);
    std::size_t n = window->modalQueue().isModalNotificationPendingForClass<DeviceTourSheet>() ? 1 : 0;
    for (const auto& shown : window->modalQueue().arrayModalViewControllers())
      if (const auto* tour = dynamic_cast<const DeviceTourSheet*>(shown.get())) {
        ++n;
        EXPECT_EQ(tour->onboardingState(), DeviceTourSheet::kStateStart);
        EXPECT_EQ(tour->modelId(), mouse.model);
        if (device) {
          ++textsRead;
          EXPECT_TRUE(tour->notificationText().contains(device)) << tour->notificationText().toStdString();
          EXPECT_FALSE(tour->notificationText().contains("keyboard")) << tour->notificationText().toStdString();
        }
      }
    return n;
  }
  std::size_t textsRead = 0;
  bool logged(const std::string& text) const {
    for (const auto& line : log.lines)
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(MousePageTourOnFakeAgent, TheFirstSlideOnQueuesTheTourOnceAndNeverASecond) {
  struct Case {
    std::uint32_t pid;
    std::int32_t type;
    const char* prefix;
    const char* device;  // what the tour's text names
  } const cases[] = {{0x6B025, 3, "0x6b025", "mouse"},
                     {0x2B030, 3, "0x2B030", "mouse"},
                     {0x6B01D, 5, "0x6b01d", "trackball"},
                     {0x2B028, 3, "0x6b028", "mouse"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    TearDown();
    SetUp();
    ASSERT_TRUE(open(c.pid, c.type, {{"trackingSpeed", 20}}));
    textsRead = 0;
    EXPECT_EQ(tours(c.device), 1u) << "queued at its beginning";
    EXPECT_EQ(textsRead, 1u) << "the tour is not shown";
    page->viewDidSlideOnScreen();
    EXPECT_EQ(tours(), 1u) << "not a second one";
    EXPECT_TRUE(logged(std::string(c.prefix) + " onboarding controller")) << "said why";
  }
}

TEST_F(MousePageTourOnFakeAgent, ATourThatRanIsNotQueuedAgainAndTheButtonWaitsForTheOneShown) {
  ASSERT_TRUE(open(0x6B025, 3, {{"onBoardingHasRun", true}}));
  EXPECT_EQ(tours(), 0u);
  EXPECT_TRUE(logged("0x6b025 onboarding already ran previously"));

  auto* newest = dynamic_cast<NewestMousePage<PMouseSharedBaseController>*>(page);
  ASSERT_NE(newest, nullptr);
  newest->showOnboardingClicked(true);
  EXPECT_EQ(tours(), 1u) << "the button opens it again";
  EXPECT_TRUE(logged("analytics: onboarding_feature_tour"));
  log.lines.clear();
  newest->showOnboardingClicked(true);
  EXPECT_TRUE(logged("===> Onboarding already visible!"));
  EXPECT_FALSE(logged("analytics: onboarding_feature_tour"));
  EXPECT_EQ(tours(), 1u);
}

// A tour closed once opens again: each newest page with a tour shows its feature-tour
// button on every tab but the cross-computer one, and a click on it queues the tour.
TEST_F(MousePageTourOnFakeAgent, TheFeatureTourButtonShowsOnEveryTabButTheCrossComputerOneAndOpensTheTour) {
  for (const std::uint32_t pid : {0x6B025u, 0x2B030u, 0x6B01Du, 0x2B028u}) {
    SCOPED_TRACE(pid);
    TearDown();
    SetUp();
    ASSERT_TRUE(open(pid, pid == 0x6B01D ? 5 : 3, {{"onBoardingHasRun", true}}));
    ASSERT_EQ(tours(), 0u);
    auto* shared = dynamic_cast<PMouseSharedBaseController*>(page);
    ASSERT_NE(shared, nullptr);
    QAbstractButton* button = shared->featureTourButton;
    ASSERT_NE(button, nullptr) << "the page has no feature-tour button";
    const QWidget* view = page->loadedView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(button->objectName(), "featureTourButton");
    EXPECT_FALSE(button->text().trimmed().isEmpty());
    // The tabs chosen as a click on the page's tab row chooses them.
    for (const std::int64_t tab : {1, 2, 0, 2, 1}) {
      shared->clickOnButtonRow(tab);
      settleWindow(driver, loop);
      ASSERT_EQ(shared->currentTabIndex, tab);
      EXPECT_EQ(button->isVisibleTo(view), tab != PMouseSharedBaseController::kTravexTabIndex) << "tab " << tab;
    }
    log.lines.clear();
    button->click();
    EXPECT_EQ(tours(), 1u) << "the button opens no tour";
    EXPECT_TRUE(logged("analytics: onboarding_feature_tour"));
  }
}

TEST_F(MousePageTourOnFakeAgent, AGuidedTourOfAnyKindWaitingInTheQueueCountsAsThePagesOwn) {
  ASSERT_TRUE(open(0x6B025, 3, {{"onBoardingHasRun", true}}));
  // A notice shows; a guided tour of another kind than the pages' own waits behind it.
  const auto ignore = [](QWidget*, std::int64_t, std::optional<bool>) {};
  window->modalQueue().scheduleModalNotificationWithViewControllerWithCompletionBlock(
      std::make_shared<GenericModalNotificationViewController>(prefpane::testing::keylessResources()), ignore);
  window->modalQueue().scheduleModalNotificationWithViewControllerWithCompletionBlock(
      std::make_shared<OnboardingViewController>(prefpane::testing::keylessResources()), ignore);
  settleWindow(driver, loop);
  ASSERT_TRUE(window->modalQueue().isModalNotificationPendingForClass<OnboardingViewController>());
  log.lines.clear();
  page->viewDidSlideOnScreen();
  EXPECT_TRUE(logged("0x6b025 onboarding controller already in penging list"));
  EXPECT_FALSE(logged("onboarding already ran previously"));
}

// The corded mouse: its first slide-on stores in the agent that its tour was offered and
// queues the tour; a later slide-on queues none, and nor does a page whose settings say the
// tour was offered.
TEST_F(MousePageTourOnFakeAgent, TheCordedMouseOffersItsTourOnceAndStoresThatItDid) {
  ASSERT_TRUE(open(0xEB020, 3, {{"trackingSpeed", 20}}));
  EXPECT_EQ(tours(), 1u) << "queued at its beginning";
  plist::Dictionary stored;
  agent->onLoop([&] { stored = agent->rig().api->getDeviceSettingsUnitId(mouse.model, mouse.unit); });
  EXPECT_TRUE(stored.getBool("onboardingOpened", false)) << plist::Value(stored).describe();
  page->viewDidSlideOnScreen();
  EXPECT_EQ(tours(), 1u) << "not a second one";

  TearDown();
  SetUp();
  ASSERT_TRUE(open(0xEB020, 3, {{"trackingSpeed", 20}, {"onboardingOpened", true}}));
  EXPECT_EQ(tours(), 0u);
}

TEST_F(MousePageTourOnFakeAgent, ProfilesToInstallReplaceTheShownTourWithOneOnTheApplicationSearch) {
  ASSERT_TRUE(open(0x2B030, 3, {{"trackingSpeed", 20}}));
  EXPECT_EQ(tours(), 1u) << "the first slide on queued its tour";
  page->installProfiles(plist::Array{plist::Value("{A1B2-0001}"), plist::Value("{A1B2-0002}")});
  settleWindow(driver, loop);
  std::vector<const DeviceTourSheet*> shown;
  for (const auto& controller : window->modalQueue().arrayModalViewControllers())
    if (const auto* tour = dynamic_cast<const DeviceTourSheet*>(controller.get())) shown.push_back(tour);
  ASSERT_EQ(shown.size(), 1u) << "in place of the one shown";
  EXPECT_EQ(shown[0]->onboardingState(), DeviceTourSheet::kStateApplicationSearch);
  EXPECT_EQ(shown[0]->preselectedProfiles(), (plist::Array{plist::Value("{A1B2-0001}"), plist::Value("{A1B2-0002}")}));
}

}  // namespace
}  // namespace prefpane::mousepages::testing
