// The new-software campaign on each kind of mouse page, over the fake agent with a campaign
// running for every model: which pages show the campaign's notice as they slide on, and
// which answer the agent's new-software notification and the information button (the
// others leave both to the framework, which does nothing).

#include <atomic>

#include "Mac/PreferencePane/MousePages/tests/MousePageOnFakeAgent.h"
#include "Mac/PreferencePane/Notices/GenericModalNewSoftwareConfigNotificationViewController.h"

namespace prefpane::mousepages::testing {
namespace {

struct CampaignForEveryModel final : agent::CampaignServices {
  std::atomic<std::int64_t> campaign{0};
  std::int64_t activeCampaign() override { return campaign; }
  std::vector<std::string> campaignDevices() override {
    std::vector<std::string> all;
    for (const ResolvedMousePage& page : MousePageCatalogue::shared().pages())
      for (std::uint32_t pid : page.registered) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%X", static_cast<unsigned>(pid));
        all.push_back(id);
      }
    return all;
  }
};

class MousePageNewSoftware : public MousePageOnFakeAgent {
 protected:
  void SetUp() override {
    MousePageOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    agent.reset();
    agent = std::make_unique<agent::testing::ServedAgent>(bus->address(), nullptr,
                                                          [this](agent::Neighbours& n) { n.campaigns = campaigns; });
  }
  // The page asked the window for the campaign's notice since the last call.
  bool noticeAsked() {
    settleWindow(driver, loop);
    const std::size_t now = log.countOf("showNewSoftwareInappNotification will be shown or pending");
    const bool asked = now > noticesAsked_;
    noticesAsked_ = now;
    return asked;
  }
  // Takes the notices off the window's queue (a few at the most).
  void dropNotices() {
    for (int i = 0; i < 4 && !window->modalQueue().arrayModalViewControllers().empty(); ++i) {
      window->modalQueue().removeModalNotificationWithViewController(
          window->modalQueue().arrayModalViewControllers().front());
      settleWindow(driver, loop);
    }
  }
  std::size_t noticesAsked_ = 0;
  std::shared_ptr<CampaignForEveryModel> campaigns = std::make_shared<CampaignForEveryModel>();
};

TEST_F(MousePageNewSoftware, EachKindOfPageTakesPartInTheCampaignAsItsRowSays) {
  struct Case {
    std::uint32_t pid;
    bool onSlideOn;
    bool hooks;
  } const cases[] = {
      {0x44051, true, true},  {0x6B012, true, true},  {0x6B019, true, true},  {0x6B01E, true, true},
      {0x6B023, true, true},  {0x6B025, true, true},  {0x2B02D, false, false}, {0x6B01A, true, true},
      {0x6B027, true, true},  {0x8C093, true, true},  {0x2B02F, false, false}, {0x44094, true, true},
      {0xEB020, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.pid);
    TearDown();
    SetUp();
    ASSERT_TRUE(open(c.pid, c.pid == 0x6B027 || c.pid == 0x2B02F ? 5 : 3, {{"onBoardingHasRun", true}, {"onboardingOpened", true}}));
    // The campaign starts while the page is up; the page slides on again.
    agent->onLoop([&] { campaigns->campaign = 1; });
    dropNotices();
    noticeAsked();
    page->viewDidSlideOnScreen();
    EXPECT_EQ(noticeAsked(), c.onSlideOn) << "sliding on";
    dropNotices();
    noticeAsked();
    page->newSoftwareInstallNotification(ipc::Notification{});
    EXPECT_EQ(noticeAsked(), c.hooks) << "the agent's notification";
    dropNotices();
    const std::size_t before = window->modalQueue().arrayModalViewControllers().size();
    page->downloadNewSoftwareInfoButtonAction(nullptr);
    settleWindow(driver, loop);
    EXPECT_EQ(window->modalQueue().arrayModalViewControllers().size() > before, c.hooks) << "the information button";
    dropNotices();
  }
}

}  // namespace
}  // namespace prefpane::mousepages::testing
