// The keyboard page's profiles button in the window over the fake agent: it opens the
// window's one application-specific settings popup, made over the window's view for the
// page shown.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/KeyboardPages/HotspotKeyboardPage.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"

namespace prefpane::testing {
namespace {

using keyboardpages::HotspotKeyboardPage;

class HotspotPages : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    startAgent();
  }
  // Adds the keyboard with `settings` and opens the window on its page; the page, or null.
  template <class Page>
  Page* openOn(std::uint32_t pid, const plist::Dictionary& settings) {
    agent::testing::FakeDeviceObject device = fakeMouse(pid, "Test Keyboard");
    device.identity = agent::testing::FakeDeviceObject::TypeAndName{0, "Test Keyboard"};
    device.extended = 0;
    addDevice(device);
    agent->onLoop([&] {
      agent->rig().devices.servedModelIds.insert(pid);
      agent->rig().api->setDeviceSettingsUnitIdSettings(pid, device.unit, settings);
    });
    openWindow();
    loop.advance(PrefsPane::kFirstAgentCallDelay);
    if (!turnUntil([&] { return pane->currentPageId() == pid; })) return nullptr;
    DeviceViewController* shown = pane->currentViewController();
    shown->view()->resize(900, 520);
    shown->view()->show();
    shown->refreshSettings();
    syncWithAgent();
    return dynamic_cast<Page*>(shown);
  }
  HotspotKeyboardPage* page = nullptr;
};

TEST_F(HotspotPages, TheProfilesButtonOpensTheWindowsApplicationSpecificPopup) {
  page = openOn<HotspotKeyboardPage>({0x6B35B}, {{"onboardingOpened", true}});
  ASSERT_NE(page, nullptr);
  AppSSPopupController* popup = pane->aspc();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->associatedDeviceVC(), page);
  EXPECT_TRUE(!popup->popupView() || popup->popupView()->isHidden());
  QTest::mouseClick(page->appSpecificSettingsButtonOutlet, Qt::LeftButton);
  ASSERT_NE(popup->popupView(), nullptr);
  EXPECT_FALSE(popup->popupView()->isHidden());
  EXPECT_EQ(popup->popupView()->parentWidget(), pane->mainView());
  ASSERT_TRUE(turnUntil([&] {
    QCoreApplication::processEvents();
    return popup->pendingListComputations() == 0;
  }));
}

}  // namespace
}  // namespace prefpane::testing
