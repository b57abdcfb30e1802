// The horizontal-scrolling notice of the assignment popup of a mouse's control over the
// fake agent: picking the wheel zoom shows the page's notice with the task's
// name while the popup is modal; leaving the notice ends the modal mode, and its second
// button opens the support article the general settings name.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Assignment/AssignmentModalNotice.h"
#include "Mac/PreferencePane/Assignment/tests/PopupOnFakeAgent.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"
#include "Platform/desktop/Launcher.h"
#include "Platform/plist/File.h"

namespace prefpane::testing {
namespace {

constexpr const char* kArticle = "https://support.corvane.example/horizontal-scrolling";

class PopupNotice : public PopupOnFakeAgent {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(generalRoot / "etc/corvane");
    ASSERT_TRUE(plist::writePropertyListFile(generalRoot / "etc/corvane/com.corvane.manager.generalsettings.plist",
                                             plist::Dictionary{{assignment::kHorizontalScrollingWarningLearnMore, kArticle}})
                    .ok());
    PopupOnFakeAgent::SetUp();
  }
  // Control 0x51 runs Calculator and offers the wheel zoom.
  plist::Dictionary initialSettings() const override { return controlRunning(10); }
  static plist::Dictionary controlRunning(std::int64_t task) {
    const plist::Value offered = plist::Value::dict({{"0x0a", plist::Value::dict({{"default", true}})},
                                                     {"0x32", plist::Value::dict({{"recommendedPriority", 1}})}});
    return plist::Dictionary{
        {"controlIDPreferences",
         plist::Value::dict({{"0x51", plist::Value::dict({{"currentAssignment", task}, {"assignments", offered}})}})}};
  }
  std::filesystem::path generalSettingsRoot() const override { return generalRoot.path(); }
  // The page's controls describe the window's plain notice.
  std::optional<plist::Dictionary> noticeForControl(std::int32_t) const override {
    return NotificationSettings::settingsWithClassTitleInfoCancelButtonTitle(
        keylessResources(), "GenericModalNotificationViewController", "", "", "Learn more");
  }
  void pickWheelZoom() {
    openPopup(0x51);
    pickTask(50);  // settles: the notice's shade fades in before it begins
  }
  std::vector<ModalNotificationQueue::SheetRef> shown() const {
    return window->modalQueue().arrayModalViewControllers();
  }

  corv::testing::TempDir generalRoot;
  desktop::RecordingLauncher& launcher = recordedLinks.launcher;  // what the window's opener started
};

TEST_F(PopupNotice, PickingTheWheelZoomShowsThePagesNoticeWhileThePopupIsModal) {
  pickWheelZoom();
  ASSERT_NE(popup(), nullptr);
  ASSERT_EQ(shown().size(), 1u);
  auto* notice = dynamic_cast<GenericModalNotificationViewController*>(shown().front().get());
  ASSERT_NE(notice, nullptr);
  QString info = QString::fromStdString(keylessResources().XlocalizedStringForKey("Virtual Horisontal Scrolling Warning Text"));
  info.replace("%@", QString::fromStdString(keylessResources().XlocalizedStringForKey("WheelZoom")));
  EXPECT_EQ(notice->notificationText(), info) << "the page's notice with the popup's text of the task";
  EXPECT_TRUE(popup()->view()->modal()) << "an outside click does not close it meanwhile";

  window->modalQueue().dismissModal();
  settleAll();
  EXPECT_FALSE(popup()->view()->modal());
  EXPECT_TRUE(launcher.launches.empty()) << "closed with its first button";
}

TEST_F(PopupNotice, TheNoticesSecondButtonOpensTheSupportArticle) {
  pickWheelZoom();
  ASSERT_EQ(shown().size(), 1u);
  window->modalQueue().cancelModal(0);
  settleAll();
  ASSERT_NE(popup(), nullptr);
  EXPECT_FALSE(popup()->view()->modal());
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0], (std::vector<std::string>{"xdg-open", kArticle}));
}

TEST_F(PopupNotice, OpeningThePopupOnAControlThatRunsTheWheelZoomShowsNoNotice) {
  seed(controlRunning(50));
  syncWithAgent();
  page->refreshDeviceSettings();
  settleAll();
  openPopup(0x51);
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(popup()->view()->modal());
}

}  // namespace
}  // namespace prefpane::testing
