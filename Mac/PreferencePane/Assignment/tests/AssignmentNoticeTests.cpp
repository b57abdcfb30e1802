// The horizontal-scrolling notice of the assignment popup, on a mouse page of the tests'
// own over the fake agent: picking the wheel zoom shows the page's notice with the task's
// name while the popup is modal; leaving the notice ends the modal mode, and its second
// button opens the support article the general settings name.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/CorvUIControls/UIClock.h"
#include "Mac/PreferencePane/Assignment/AssignmentModalNotice.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"
#include "Mac/PreferencePane/PaneResources.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"
#include "Mac/PreferencePane/tests/AssignmentPopupRows.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TestMousePage.h"
#include "Platform/desktop/Launcher.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/plist/File.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kPid = 0x4082;
constexpr const char* kArticle = "https://support.corvane.example/horizontal-scrolling";

// A mouse page whose controls describe the window's plain notice.
class NoticeMousePage final : public TestMousePage {
 public:
  using TestMousePage::TestMousePage;
  std::optional<plist::Dictionary> notificationSettingsForHotspotTag(std::int64_t) override {
    return NotificationSettings::settingsWithClassTitleInfoCancelButtonTitle("GenericModalNotificationViewController",
                                                                             "", "", "Learn more");
  }
};

class PopupNotice : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    pages.registerViewControllerForPid(noticePage, kPid);
    corv::ui::UIClock::install(clock);
    QBGestureSync2::installSwapSetting(swap);
    corv::ui::installLinkLauncher(launcher);
    std::filesystem::create_directories(generalRoot / "etc/corvane");
    ASSERT_TRUE(plist::writePropertyListFile(generalRoot / "etc/corvane/com.corvane.manager.generalsettings.plist",
                                             plist::Dictionary{{assignment::kHorizontalScrollingWarningLearnMore, kArticle}})
                    .ok());
    startAgent();
    agent::testing::FakeDeviceObject device = fakeMouse(kPid, "Test Mouse");
    unit = device.unit;
    addDevice(device);
    const plist::Value offered = plist::Value::dict({{"0x0a", plist::Value::dict({{"default", true}})},
                                                     {"0x32", plist::Value::dict({{"recommendedPriority", 1}})}});
    agent->onLoop([&] {
      agent->rig().api->setDeviceSettingsUnitIdSettings(
          kPid, unit,
          plist::Dictionary{{"controlIDPreferences",
                             plist::Value::dict({{"0x51", plist::Value::dict({{"currentAssignment", 10},
                                                                              {"assignments", offered}})}})}});
    });
    QBUIDaemonInterface::setSharedInstance(link.get());
    PrefsPane::Context context{&host, &loop, link.get(), &hostDefaults, permissions.get(), &pages};
    context.notifications = paneNotifications.get();
    context.generalSettingsRoot = generalRoot.path();
    pane = std::make_unique<PrefsPane>(std::move(context));
    openMadePaneAndGrow();
    ASSERT_TRUE(turnUntil([&] { return pane->currentPageId() == kPid; }));
    page = static_cast<NoticeMousePage*>(pane->currentViewController());
    page->view()->resize(kTestPageWidth, kTestPageHeight);
    page->view()->show();
    page->refreshDeviceSettings();
    driver.settle();
  }
  void TearDown() override {
    page = nullptr;
    QBUIDaemonInterface::setSharedInstance(nullptr);
    PaneOnFakeAgent::TearDown();
    corv::ui::installLinkLauncher(nullptr);
    QBGestureSync2::installSwapSetting(nullptr);
    corv::ui::UIClock::install(nullptr);
  }
  assignment::AssignmentPopupViewController* popup() const {
    return dynamic_cast<assignment::AssignmentPopupViewController*>(page->assignmentPopupViewController());
  }
  void click(QWidget* widget, QPoint at) {
    clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    driver.advanceBy(0);
  }
  // Opens control 0x51's popup and picks the wheel zoom.
  void pickWheelZoom() {
    click(page->hotspot(2), QPoint(TestMousePage::kHotspotSize / 2, TestMousePage::kHotspotSize / 2));
    ASSERT_NE(popup(), nullptr);
    driver.settle();
    QWidget* zoom = rowOfTask(popup(), 50);
    ASSERT_NE(zoom, nullptr) << ::testing::PrintToString(listedTasks(popup()));
    click(zoom, QPoint(6, zoom->height() / 2));
    settleAll();  // the notice's shade fades in before it begins
  }
  void settleAll() {
    for (int i = 0; i < 3; ++i) {
      loop.runUntilIdle();
      driver.settle();
    }
  }
  std::vector<ModalNotificationQueue::SheetRef> shown() const { return pane->modalQueue().arrayModalViewControllers(); }

  FixedPageClass noticePage{{"TestMousePage", {kPid}, {3}, 1, {},
                             [](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel> model,
                                const ControllerClass& pageClass) -> std::unique_ptr<DeviceViewController> {
                               return std::make_unique<NoticeMousePage>(nib, id, std::move(model), pageClass, 4);
                             }}};
  std::uint32_t unit = 0;
  corv::testing::TempDir generalRoot;
  std::shared_ptr<corv::ui::ManualUIClock> clock = std::make_shared<corv::ui::ManualUIClock>();
  std::shared_ptr<FixedLeftHandedSetting> swap = std::make_shared<FixedLeftHandedSetting>();
  std::shared_ptr<desktop::RecordingLauncher> launcher = std::make_shared<desktop::RecordingLauncher>();
  SteppedAnimationDriver driver;
  NoticeMousePage* page = nullptr;
};

TEST_F(PopupNotice, PickingTheWheelZoomShowsThePagesNoticeWhileThePopupIsModal) {
  pickWheelZoom();
  ASSERT_NE(popup(), nullptr);
  ASSERT_EQ(shown().size(), 1u);
  auto* notice = dynamic_cast<GenericModalNotificationViewController*>(shown().front().get());
  ASSERT_NE(notice, nullptr);
  QString info = QString::fromStdString(PaneResources::localizedString("Virtual Horisontal Scrolling Warning Text"));
  info.replace("%@", QString::fromStdString(PaneResources::localizedString("WheelZoom")));
  EXPECT_EQ(notice->notificationText(), info) << "the page's notice with the popup's text of the task";
  EXPECT_TRUE(popup()->view()->modal()) << "an outside click does not close it meanwhile";

  pane->modalQueue().dismissModal();
  settleAll();
  EXPECT_FALSE(popup()->view()->modal());
  EXPECT_TRUE(launcher->launches.empty()) << "closed with its first button";
}

TEST_F(PopupNotice, TheNoticesSecondButtonOpensTheSupportArticle) {
  pickWheelZoom();
  ASSERT_EQ(shown().size(), 1u);
  pane->modalQueue().cancelModal(0);
  settleAll();
  ASSERT_NE(popup(), nullptr);
  EXPECT_FALSE(popup()->view()->modal());
  ASSERT_EQ(launcher->launches.size(), 1u);
  EXPECT_EQ(launcher->launches[0], (std::vector<std::string>{"xdg-open", kArticle}));
}

TEST_F(PopupNotice, OpeningThePopupOnAControlThatRunsTheWheelZoomShowsNoNotice) {
  agent->onLoop([&] {
    agent->rig().api->setDeviceSettingsUnitIdSettings(
        kPid, unit,
        plist::Dictionary{{"controlIDPreferences",
                           plist::Value::dict({{"0x51", plist::Value::dict({{"currentAssignment", 50},
                                                                            {"assignments", plist::Value::dict({
                                                                                {"0x32", plist::Value::dict({{"default", true}})}})}})}})}});
  });
  syncWithAgent();
  page->refreshDeviceSettings();
  driver.settle();
  click(page->hotspot(2), QPoint(TestMousePage::kHotspotSize / 2, TestMousePage::kHotspotSize / 2));
  ASSERT_NE(popup(), nullptr);
  driver.settle();
  loop.runUntilIdle();
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(popup()->view()->modal());
}

}  // namespace
}  // namespace prefpane::testing
