// The mouse pages in the whole window over the fake agent: the window lists no device for a
// page class that is not made for the device's type, and shows the no-devices page; a page
// the window slides off and on again comes back on its first tab.

#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"
#include "Mac/PreferencePane/tests/MouseWindowOnFakeAgent.h"

namespace prefpane::mousepages::testing {
namespace {

TEST_F(MouseWindowOnFakeAgent, TheApplicationButtonPagesComeBackOnTheirFirstTab) {
  // Sliding off, the family goes back to its first tab; the one that keeps its tab then is
  // put back on the first by the framework as it slides on again.
  for (auto [pid, type, tabAfterSlidingOff] : {std::tuple{0x4101Bu, 3, 0}, std::tuple{0x8C408u, 5, 1}}) {
    SCOPED_TRACE(::testing::Message() << std::hex << pid);
    TearDown();
    SetUp();
    ASSERT_TRUE(open(pid, type));
    auto* tabbed = dynamic_cast<SlidingTabBaseViewController*>(page);
    tabbed->clickOnButtonRow(1);
    driver.settle();
    ASSERT_EQ(tabbed->tabViewOutlet->currentIndex(), 1);
    pane->changeViewController(kNoDevicesConnectedViewPid);
    driver.settle();
    EXPECT_EQ(tabbed->tabViewOutlet->currentIndex(), tabAfterSlidingOff);
    pane->changeViewController(pid);
    driver.settle();
    EXPECT_EQ(tabbed->currentTabIndex, 0);
    EXPECT_EQ(tabbed->tabViewOutlet->currentIndex(), 0);
  }
}

TEST_F(MouseWindowOnFakeAgent, ATrackballPageIsNotShownForAMouse) {
  EXPECT_FALSE(open(0x8C408, 3));
  ASSERT_TRUE(pane->hasCurrentPage()) << "the window never read the agent's list";
  EXPECT_EQ(pane->currentPageId(), kNoDevicesConnectedViewPid);
  EXPECT_EQ(pane->findDeviceByPid(0x8C408), nullptr) << "not listed";
}

}  // namespace
}  // namespace prefpane::mousepages::testing
