// The sliding tab base's successor-support notice over the fake agent: a page of a device
// the successor product handles shows it when it comes on other than by an ordinary page
// change; "ADD DEVICE" goes to the add-device sheet, "CONFIGURE NOW" starts the successor
// (and quits when every device is the successor's), and a device arriving that the
// successor does not handle stops the notice. Over a mouse page the notice closes the
// page's presentations (cross-computer, the page's own, the linked pair's) and goes back to
// the first tab.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/PreferencePane/AddDevice/AddDeviceViewController.h"
#include "Mac/PreferencePane/Notices/VelmoraSupportModalNotificationViewController.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TestPageViews.h"
#include "Mac/PreferencePane/tests/TestTravexMousePage.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kSuccessorMouse = 0x4082;

class SuccessorPage final : public SlidingTabBaseViewController {
 public:
  using SlidingTabBaseViewController::SlidingTabBaseViewController;
  void viewDidSlideOnScreen() override { ++slidOn; }
  int slidOn = 0;

 protected:
  QWidget* loadNib() override { return makeTabbedPageView(*this, "SuccessorPage", 2); }
};

FixedPageClass successorPageClass{{"SuccessorPage", {kSuccessorMouse}, {3}, 1, {},
                                   [](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel> model,
                                      const ControllerClass& c, const EditorServices& services) -> std::unique_ptr<DeviceViewController> {
                                     return std::make_unique<SuccessorPage>(nib, id, std::move(model), c, services);
                                   }}};

// The successor's own list: every device of the window when `all` is set.
struct SuccessorList final : agent::CampaignServices {
  std::atomic<bool> all{false};
  plist::Array devicesInVelmoraList() override {
    return all ? plist::Array{plist::Value::dict({{"productId", plist::Value(kSuccessorMouse)}})} : plist::Array{};
  }
};

FixedPageClass successorMousePageClass{{"TestTravexMousePage", {kSuccessorMouse}, {3}, 1, {}, testTravexMousePages()}};

class SuccessorNotice : public PaneOnFakeAgent {
 protected:
  virtual FixedPageClass& pageClass() { return successorPageClass; }
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    pages.registerViewControllerForPid(pageClass(), kSuccessorMouse);
    agent = std::make_unique<agent::testing::ServedAgent>(bus->address(), nullptr,
                                                          [this](agent::Neighbours& n) { n.campaigns = list; });
    addDevice(mouse);
    PrefsPane::Context context{&host, &loop, link.get(), &hostDefaults, permissions.get(), keyboardGrabs, &pluginTexts, &pages};
    context.resources = &prefpane::testing::keylessResources();
    context.controlTexts = prefpane::testing::installedControlTexts();
    context.links = &prefpane::testing::unreadLinks().links;
    context.generalSettingsRoot = folder.path();
    context.featureTours = featureToursOfTest();
    context.deviceSupportLinks = [this] {
      DeviceSupportLinks links;
      links.loop = &loop;
      links.launchOrActivateVelmora = [this] {
        ++successorLaunches;
        return 0L;
      };
      return links;
    };
    pane = std::make_unique<PrefsPane>(std::move(context));
    openMadePaneAndGrow();
    ASSERT_TRUE(turnUntil([&] { return pane->findDeviceByPid(kSuccessorMouse) != nullptr; }));
    // The agent's arrival record does not carry the flag: the window's record takes it here.
    pane->findDeviceByPid(kSuccessorMouse)->velmoraSupport = true;
    settle();
  }
  void TearDown() override {
    PaneOnFakeAgent::TearDown();
  }
  void settle() { settleWindow(driver, loop); }
  // The page shown comes on again with no page before it (not an ordinary page change).
  SuccessorPage* pageComesOn() {
    auto* page = dynamic_cast<SuccessorPage*>(pane->currentViewController());
    EXPECT_NE(page, nullptr);
    if (!page) return nullptr;
    page->viewWillSlideOnScreenFromController(nullptr);
    settle();
    return page;
  }
  VelmoraSupportModalNotificationViewController* notice() { return pane->velmoraSupportNotificationController(); }

  std::shared_ptr<SuccessorList> list = std::make_shared<SuccessorList>();
  agent::testing::FakeDeviceObject mouse = fakeMouse(kSuccessorMouse, "Successor Mouse");
  SteppedAnimationDriver driver;
  int successorLaunches = 0;
};

TEST_F(SuccessorNotice, TheNoticesButtons) {
  struct Case {
    const char* what;
    bool everyDeviceIsTheSuccessors;
    bool configure;  // "CONFIGURE NOW", else "ADD DEVICE"
    int launches;
    int terminations;
    bool addDeviceSheet;
  } const cases[] = {
      {"add device", false, false, 0, 0, true},
      {"configure now", false, true, 1, 0, false},
      {"configure now, every device the successor's", true, true, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->all = c.everyDeviceIsTheSuccessors;
    successorLaunches = 0;
    host.terminations = 0;
    pageComesOn();
    ASSERT_NE(notice(), nullptr);
    QTest::mouseClick(c.configure ? notice()->OkButtonOutlet() : notice()->cancelButtonOutlet(), Qt::LeftButton);
    settle();
    EXPECT_EQ(successorLaunches, c.launches);
    EXPECT_EQ(host.terminations, c.terminations);
    EXPECT_EQ(pane->modalQueue().isModalNotificationShowingForClass<AddDeviceViewController>(), c.addDeviceSheet);
  }
}

TEST_F(SuccessorNotice, AnOrdinaryPageChangeShowsNoNoticeARemovalDoes) {
  auto* page = dynamic_cast<SuccessorPage*>(pane->currentViewController());
  ASSERT_NE(page, nullptr);
  // The page before is still in the window.
  page->viewWillSlideOnScreenFromController(page);
  settle();
  EXPECT_EQ(notice(), nullptr);
  page->dataFromDaemonViaVC(plist::Dictionary{{"notificationType", 2}, {"productId", plist::Value(kSuccessorMouse)}});
  settle();
  EXPECT_NE(notice(), nullptr) << "the device went while its page is shown";
}

TEST_F(SuccessorNotice, ADeviceTheSuccessorDoesNotHandleStopsTheNotice) {
  SuccessorPage* page = pageComesOn();
  ASSERT_NE(notice(), nullptr);
  const int slidOn = page->slidOn;
  page->dataFromDaemonViaVC(plist::Dictionary{{"notificationType", 1}, {"velmoraSupport", false}});
  settle();
  EXPECT_EQ(notice(), nullptr);
  EXPECT_EQ(page->slidOn, slidOn + 1);
}

// A presentation as its opener hands it out: its closes counted.
struct CountedPresentation final : OnboardingSheet {
  explicit CountedPresentation(int& closes) : closes_(closes) {}
  void close() override { ++closes_; }
  int& closes_;
};

class SuccessorNoticeOverAMousePage : public SuccessorNotice {
 protected:
  FixedPageClass& pageClass() override { return successorMousePageClass; }
  // Closes of the presentations handed out (the page may close its own as it goes).
  int travexCloses = 0, pairCloses = 0, pageCloses = 0;
  std::vector<std::int32_t> features;
};

TEST_F(SuccessorNoticeOverAMousePage, ClosesThePagesPresentationsAndGoesBackToTheFirstTab) {
  auto* page = dynamic_cast<TestTravexMousePage*>(pane->currentViewController());
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->travexController(), nullptr);
  page->travexController()->setOnboardingOpener(
      [&](std::int32_t feature, std::uint32_t, std::uint32_t, QWidget*, OnboardingSheetWillClose) {
        features.push_back(feature);
        return std::make_shared<CountedPresentation>(travexCloses);
      });
  featureTours = [&](std::int32_t feature, std::uint32_t, std::uint32_t, QWidget*, OnboardingSheetWillClose) {
    features.push_back(feature);
    return std::make_shared<CountedPresentation>(pairCloses);
  };
  pane->setPageOnboardingCloser([&] { ++pageCloses; });
  // The cross-computer tab with its presentation open, and the linked pair's.
  page->clickOnButtonRow(2);
  settle();
  ASSERT_EQ(page->currentTabIndex, 2);
  page->travexController()->onLearnMore();
  pane->openColvetOnboarding();
  EXPECT_EQ(features, (std::vector<std::int32_t>{1, 2}));
  ASSERT_NE(pane->colvetOnboarder(), nullptr);
  // The device went while its page is shown: the notice comes.
  page->dataFromDaemonViaVC(plist::Dictionary{{"notificationType", 2}, {"productId", plist::Value(kSuccessorMouse)}});
  settle();
  ASSERT_NE(notice(), nullptr);
  EXPECT_EQ(travexCloses, 1);
  EXPECT_EQ(pairCloses, 1);
  EXPECT_EQ(pageCloses, 1);
  EXPECT_EQ(page->currentTabIndex, 0);
}

}  // namespace
}  // namespace prefpane::testing
