// A picture of the Fn-key mouse chooser for a person to look at, in the build's
// screenshots/25 folder: a linked-pair keyboard's page over the fake agent with four
// linked-pair mice listed, the chooser open beside the right Fn key.

#include <gtest/gtest.h>

#include <QTest>

#include <deque>

#include "Mac/PreferencePane/Assignment/FnKeyboardChooseViewController.h"
#include "Mac/PreferencePane/tests/KeyboardPageOnFakeAgent.h"
#include "Mac/PreferencePane/tests/PageGrabs.h"
#include "Mac/PreferencePane/tests/TestKeyboardPage.h"

namespace prefpane::testing {
namespace {

// Feeds several mice to an open keyboard page and clicks the right Fn hotspot to bring up the
// chooser. The page class for the mice is registered before the base fixture's set-up, and each
// mouse is added to the agent before its notification is posted. The window gathers the arrivals
// in a list and adds them after a delay, so the test waits for the list, moves the loop on, then
// waits for a device.
constexpr std::uint32_t kLinkedMice[] = {0x6B015, 0x6B01B, 0x6B019, 0x6B01A};

class ChooserGrab : public KeyboardPageOnFakeAgent<TestKeyboardHotspotPage> {
 protected:
  ChooserGrab() { keyboardPid = 0x6B33B; }
  void SetUp() override {
    for (std::uint32_t mouse : kLinkedMice) pages.registerViewControllerForPid(mousePages, mouse);
    KeyboardPageOnFakeAgent::SetUp();
  }
  FixedPageClass mousePages{{"TestMousePage", {0x6B015, 0x6B01B, 0x6B019, 0x6B01A}, {3}, 1, {}, {}}};
  // A deque, because adding at its end leaves earlier elements where they are; a reference handed
  // to addDevice stays valid as more mice follow.
  std::deque<agent::testing::FakeDeviceObject> mice;
};

TEST_F(ChooserGrab, TheChooserWithFourLinkedPairMice) {
  const char* names[] = {"Linked Mouse One", "Linked Mouse Two", "Linked Mouse Three", "Linked Mouse Four"};
  for (std::size_t i = 0; i < std::size(kLinkedMice); ++i) {
    mice.push_back(fakeMouse(kLinkedMice[i], names[i]));
    addDevice(mice.back());
    agent->postDeviceNotification(plist::Dictionary{{"notificationType", 1},
                                                    {"productId", plist::Value(kLinkedMice[i])},
                                                    {"unitId", plist::Value(0x1A2B0000u + kLinkedMice[i])},
                                                    {"extendedModelId", plist::Value(1u)},
                                                    {"velmoraSupport", false}});
  }
  // All the mice must be in the list before the delay is run out, or some could miss this round of
  // adding.
  ASSERT_TRUE(turnUntil([&] { return pane->coalescedListOfDevicesToAdd().size() == std::size(kLinkedMice); }));
  loop.advance(PrefsPane::kCoalescedAddDelay);
  ASSERT_TRUE(turnUntil([&] { return pane->findDeviceByPid(kLinkedMice[3]) != nullptr; }));
  driver.settle();
  ASSERT_FALSE(page->FnRightHotspotOutlet->isHidden());
  clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(page->FnRightHotspotOutlet, Qt::LeftButton, {}, QPoint(25, 15));
  driver.settle();
  FnKeyboardChooseViewController* chooser = page->keyboardChooseViewController();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->mouseButtons().size(), std::size(kLinkedMice));
  EXPECT_GT(savePageGrab(page->view(), "chooser"), 1u);
}

}  // namespace
}  // namespace prefpane::testing
