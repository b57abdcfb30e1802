// The keyboard family's guided tour through the onboarding host, in the real web engine
// (offscreen, sandbox off): the first showing of a page presents the device's package
// (the product's when its variant has none) and queues it over the window once loaded, in
// place of the tour sheet; a device without a package gets no tour, its mark still stored.
// The keyboard with a touchpad plays its gesture animations on the web looper.

#include <gtest/gtest.h>

#include <fstream>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/KeyboardPages/DeviceTourPresentations.h"
#include "Mac/PreferencePane/KeyboardPages/HotspotKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardTouchpadPage.h"
#include "Mac/PreferencePane/KeyboardPages/WebGestureAnimationPlayer.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/KeyboardPages/tests/CataloguePageOnFakeAgent.h"
#include "testing/Patience.h"

namespace prefpane::testing {
namespace {

using keyboardpages::DeviceTourPresentations;
using keyboardpages::DeviceTourSheet;
using keyboardpages::HotspotKeyboardPage;
using onboarder::OnboardingReport;

class KeyboardTours : public CataloguePageOnFakeAgent {
 protected:
  void SetUp() override {
    CataloguePageOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    // The product's package only (no variant of its own).
    const std::filesystem::path package = resources / "Onboarding/0x0006B35B/onboarding";
    std::filesystem::create_directories(package);
    std::ofstream(package / "index.html") << "<!doctype html><html><body><h1>Keys tour</h1></body></html>";
    onboarder::QBOnboarderCore::Context context;
    context.mainBundle.resourcesPath = resources.path();
    context.resourceKey = corv::Bytes(16, 0x2A);
    context.analytics = [this](const OnboardingReport& report) { reports.push_back(report); };
    context.openLink = [this](const QUrl& url) { return recordedLinks.links.openLink(url); };
    context.loop = &loop;
    context.locale = [] { return corv::Locale("en_US"); };
    tours = std::make_unique<DeviceTourPresentations>(
        std::move(context), [this]() -> PageShell* { return window.get(); }, keylessResources());
    deviceTours = [this](std::uint32_t model, std::uint32_t extended, QWidget* window) {
      return tours->open(model, extended, window);
    };
  }
  void TearDown() override {
    tours.reset();
    CataloguePageOnFakeAgent::TearDown();
  }
  // Steps the web engine and the window's loop until `done` holds (bounded).
  template <class Pred>
  bool pumpUntil(Pred done) {
    for (auto until = std::chrono::steady_clock::now() + corv::testing::patience(); !done();) {
      if (std::chrono::steady_clock::now() > until) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (loop.runOnce() == 0) loop.advance(std::chrono::milliseconds(50));
    }
    return true;
  }
  bool presentationQueued() const {
    return window->modalQueue().isModalNotificationPendingForClass<onboarder::QBOnboarder>() ||
           window->modalQueue().isModalNotificationShowingForClass<onboarder::QBOnboarder>();
  }
  bool sheetQueued() const {
    return window->modalQueue().isModalNotificationPendingForClass<DeviceTourSheet>() ||
           window->modalQueue().isModalNotificationShowingForClass<DeviceTourSheet>();
  }

  corv::testing::TempDir resources;
  std::vector<OnboardingReport> reports;
  std::unique_ptr<DeviceTourPresentations> tours;
  std::optional<PaneResources> tourResources;
};

TEST_F(KeyboardTours, TheFirstShowingPresentsTheProductsTourOverTheWindow) {
  auto* page = openOn<HotspotKeyboardPage>({0x6B35B, 0, 1});
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(plainWrites(0x6B35B), (std::vector<plist::Dictionary>{{{"onboardingOpened", true}}}));
  ASSERT_NE(tours->current(), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return presentationQueued(); }));
  EXPECT_FALSE(sheetQueued()) << "the presentation, not the tour sheet";
  EXPECT_EQ(tours->current()->parentWindow(), window->mainWindow());
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), (OnboardingReport{OnboardingReport::Step::Opened, OnboardingReport::Kind::Product, "",
                                               0x6B35B, 0}))
      << "variant 1 has no package: the product's";

  clearAgentCalls();
  page->viewDidSlideOnScreen();
  EXPECT_TRUE(plainWrites(0x6B35B).empty()) << "once per device";
}

TEST_F(KeyboardTours, ADeviceWithoutAPresentationGetsNoTour) {
  auto* page = openOn<HotspotKeyboardPage>({0x6B359});
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(plainWrites(0x6B359), (std::vector<plist::Dictionary>{{{"onboardingOpened", true}}}));
  EXPECT_EQ(tours->current(), nullptr);
  EXPECT_FALSE(presentationQueued());
  EXPECT_FALSE(sheetQueued());
  EXPECT_TRUE(page->onboardingOpened);
}


TEST_F(KeyboardTours, TheTouchpadKeyboardPlaysItsGesturesOnTheWebLooper) {
  const std::filesystem::path gestures = resources / "Onboarding/0x0006B353/gestures";
  std::filesystem::create_directories(gestures);
  std::ofstream(gestures / "index.html")
      << "<!doctype html><html><head><script>var HYPE = {documents: {index: {showSceneNamed: function (n) {}}}};"
         "</script></head><body>Gestures</body></html>";
  tourResources.emplace(resources.path(), std::nullopt, corv::BrandDomains{});
  windowResources = &*tourResources;
  players.gestureAnimations = keyboardpages::WebGestureAnimationPlayer::makerWithKey(std::nullopt, loop);
  auto* page = openOn<keyboardpages::KeyboardTouchpadPage>({0x6B353}, {{"onboardingOpened", true}});
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->player(), nullptr);
  EXPECT_NE(dynamic_cast<AnimationLooper*>(page->player()->widget()), nullptr);
  EXPECT_EQ(page->player()->widget()->parentWidget(), page->tabViewOutlet->widget(1)) << "on the touchpad tab";
  EXPECT_TRUE(page->player()->loaded());
  page->clickOnButtonRow(1);
  driver.settle(2000);
  EXPECT_EQ(page->player()->currentAnimation(), QString("GestureUpDown"));
  EXPECT_FALSE(page->player()->widget()->isHidden());
  page->becameCurrentView(false);
  EXPECT_FALSE(page->player()->looping());
}

// The cross-computer tab's presentations: one opened while another is up waits in the
// window's notice queue until that one closes; each close is told with whether the
// presentation was gone through, and a presentation let go tells nobody.
TEST_F(KeyboardTours, AFeaturePresentationOpenedWhileAnotherIsUpWaitsForIt) {
  for (const char* feature : {"Travex", "TravexDisabled"}) {
    const std::filesystem::path package = resources / "Onboarding" / feature / "onboarding";
    std::filesystem::create_directories(package);
    std::ofstream(package / "index.html") << "<!doctype html><html><body><h1>" << feature << "</h1></body></html>";
  }
  ASSERT_NE(openOn<HotspotKeyboardPage>({0x6B359}), nullptr);  // a device without a tour of its own
  ModalNotificationQueue& queue = window->modalQueue();
  std::vector<std::pair<int, bool>> closes;
  const auto told = [&](int which) { return [&closes, which](bool completed) { closes.emplace_back(which, completed); }; };

  auto first = tours->openFeature(1, 0x6B359, 0, window->mainWindow(), told(1));
  ASSERT_NE(first, nullptr);
  onboarder::QBOnboarder* firstPresentation = tours->current();
  // Up once the window's shade has faded in (on the test's animation clock).
  const auto up = [this](onboarder::QBOnboarder* presentation) {
    driver.advanceBy(50);
    return presentation->sheet() && !presentation->sheet()->isHidden();
  };
  ASSERT_TRUE(pumpUntil([&] { return up(firstPresentation); }));
  auto second = tours->openFeature(3, 0x6B359, 0, window->mainWindow(), told(3));
  ASSERT_NE(second, nullptr);
  onboarder::QBOnboarder* secondPresentation = tours->current();
  ASSERT_NE(secondPresentation, firstPresentation);
  ASSERT_TRUE(pumpUntil([&] { return queue.isModalNotificationPendingForClass<onboarder::QBOnboarder>(); }));
  EXPECT_EQ(secondPresentation->parentWindow(), window->mainWindow());
  EXPECT_FALSE(up(secondPresentation)) << "waits";
  EXPECT_TRUE(closes.empty());

  first->close();
  EXPECT_EQ(closes, (std::vector<std::pair<int, bool>>{{1, false}}));
  ASSERT_TRUE(pumpUntil([&] { return up(secondPresentation); })) << "the waiting one comes up";
  EXPECT_FALSE(queue.isModalNotificationPendingForClass<onboarder::QBOnboarder>());

  second.reset();  // let go: its close is told to nobody
  secondPresentation->close();
  EXPECT_EQ(closes.size(), 1u);
}

}  // namespace
}  // namespace prefpane::testing
