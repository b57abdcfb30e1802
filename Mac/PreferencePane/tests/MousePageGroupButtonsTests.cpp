// The default and Fn group buttons of the mice of the linked mouse-and-keyboard pair, over
// the fake agent: a linked keyboard that arrives shows them; arriving from the keyboard's
// page opens the Fn group, which the first return to the mouse tab keeps and a later one
// leaves for the default group; the business edition of the thumb-wheel mouse never shows
// them and always edits the default group.

#include "Mac/PreferencePane/tests/MouseWindowOnFakeAgent.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseControllerWithColvet.h"

namespace prefpane::mousepages::testing {
namespace {

constexpr std::uint32_t kLinkedKeyboard = 0x6B35B;

class MousePageGroupButtons : public MouseWindowOnFakeAgent {
 protected:
  PMouseSharedBaseControllerWithColvet* colvetPage() const {
    return dynamic_cast<PMouseSharedBaseControllerWithColvet*>(page);
  }
  // The linked keyboard joins the listed devices; true once the window has it.
  bool keyboardArrives() {
    keyboard = prefpane::testing::fakeMouse(kLinkedKeyboard, "Test Keyboard");
    keyboard.identity = agent::testing::FakeDeviceObject::TypeAndName{0, "Test Keyboard"};
    addDevice(keyboard);
    plist::Dictionary added{{"notificationType", 1},
                            {"productId", static_cast<std::int64_t>(kLinkedKeyboard)},
                            {"unitId", static_cast<std::int64_t>(keyboard.unit)},
                            {"extendedModelId", 0},
                            {"velmoraSupport", false}};
    agent->postDeviceNotification(added);
    return turnUntil([&] {
      loop.advance(PrefsPane::kCoalescedAddDelay);
      return pane->findDeviceByPid(kLinkedKeyboard) != nullptr;
    });
  }
  // The window shows the keyboard's page, then the mouse's again.
  bool backFromTheKeyboardsPage(std::uint32_t mouse) {
    pane->changeViewController(kLinkedKeyboard);
    if (!turnUntil([&] { return pane->currentPageId() == kLinkedKeyboard; })) return false;
    driver.settle();
    pane->changeViewController(mouse);
    if (!turnUntil([&] { return pane->currentPageId() == mouse; })) return false;
    driver.settle();
    return true;
  }
  bool buttonsShown() const {
    auto* p = colvetPage();
    return p && p->defaultFnButtons && !p->defaultFnButtons->isHidden();
  }
  agent::testing::FakeDeviceObject keyboard;
};

TEST_F(MousePageGroupButtons, ALinkedKeyboardsPageLeadsToTheFnGroupOnceAndTheBusinessEditionStaysOnDefault) {
  struct Case {
    std::uint32_t pid;
    GroupButtons groups;
  } const cases[] = {{0x6B01A, GroupButtons::LinkedPair}, {0xEB020, GroupButtons::LinkedPair},
                     {0x6B019, GroupButtons::LinkedPair}, {0x6B023, GroupButtons::LinkedPair},
                     {0x6B01D, GroupButtons::LinkedPair}, {0x2B028, GroupButtons::DefaultOnly},
                     {0x6B012, GroupButtons::Base}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.pid);
    TearDown();
    SetUp();
    ASSERT_TRUE(open(c.pid, c.pid == 0x6B01D ? 5 : 3, {{"onBoardingHasRun", true}, {"onboardingOpened", true}}));
    ASSERT_NE(colvetPage(), nullptr);
    EXPECT_EQ(row().groupButtons, c.groups);
    if (c.groups == GroupButtons::DefaultOnly) {
      ASSERT_NE(colvetPage()->colvetButtonCluster, nullptr);
      EXPECT_TRUE(colvetPage()->colvetButtonCluster->isHidden()) << "hidden at load";
    }

    ASSERT_TRUE(keyboardArrives());
    if (c.groups != GroupButtons::Base) {
      EXPECT_EQ(buttonsShown(), c.groups == GroupButtons::LinkedPair);
    }

    ASSERT_TRUE(backFromTheKeyboardsPage(c.pid));
    ASSERT_EQ(pane->currentViewController(), page);
    const std::string fn = "Fn";
    if (c.groups == GroupButtons::Base) continue;
    EXPECT_EQ(page->settingsGroupBeingConfigured, c.groups == GroupButtons::LinkedPair ? fn : std::string());
    mousePage()->currentTabViewDidFadeOutGoingToIndex(0);
    EXPECT_EQ(page->settingsGroupBeingConfigured, c.groups == GroupButtons::LinkedPair ? fn : std::string())
        << "the first return to the mouse tab keeps the group";
    mousePage()->currentTabViewDidFadeOutGoingToIndex(0);
    EXPECT_EQ(page->settingsGroupBeingConfigured, "") << "a later one selects the default group";

    // A tab change shows the buttons again on the mouse tab, except on the business edition.
    colvetPage()->tabTransitionWillBegin(1);
    colvetPage()->currentTabIndex = 1;
    colvetPage()->tabTransitionWillBegin(0);
    EXPECT_EQ(!colvetPage()->colvetButtonCluster->isHidden(), c.groups == GroupButtons::LinkedPair);
  }
}

}  // namespace
}  // namespace prefpane::mousepages::testing
