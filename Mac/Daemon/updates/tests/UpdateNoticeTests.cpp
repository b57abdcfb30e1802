// The pending-updates notice on the desktop's notification service (a recording one):
// shown once per id, withdrawn, and its click passed to the notice manager's subscribers.

#include <gtest/gtest.h>

#include <vector>

#include "Mac/Daemon/updates/KSubscriber.h"
#include "Mac/Daemon/updates/UINotificationMgr.h"
#include "Mac/Daemon/updates/UserNotificationListener.h"
#include "Platform/desktop/RecordingNotifications.h"

namespace {

using namespace Corvane::KDeviceMgr;
using namespace Corvane::KDeviceMgr::UI::Notifications;

class Activations : public KSubscriber<IUINotificationMgrEvent::Event> {
 public:
  void OnUINotificationActivated(NotificationId id) override { activated.push_back(id); }
  void OnUINotificationDismissed(NotificationId id) override { dismissed.push_back(id); }
  std::vector<NotificationId> activated, dismissed;
};

class UpdateNotice : public ::testing::Test {
 protected:
  void SetUp() override {
    manager->SetNotificationCenter(&center);
    ASSERT_TRUE(subscriber.subscribe(std::shared_ptr<IUINotificationMgrEvent>(manager), kDeliveryQueued));
  }
  void TearDown() override { manager->SetNotificationCenter(nullptr); }

  bool send(const std::string& title = "Update available") {
    return manager->SendNotification(kPendingUpdatesNotification, title, "An update is available for Corvane Brivel",
                                     "Install", "/some/image.png");
  }
  std::uint32_t shownId() const { return center.delivered().empty() ? 0 : center.delivered().front().first; }

  desktop::RecordingNotifications center;
  std::shared_ptr<UINotificationMgr> manager = std::make_shared<UINotificationMgr>();
  Activations subscriber;
};

TEST_F(UpdateNotice, IsShownOnceWithItsButtonAndMarks) {
  ASSERT_TRUE(send("first"));
  ASSERT_TRUE(send("second"));
  ASSERT_EQ(center.delivered().size(), 1u);
  const desktop::UserNotice notice = center.delivered().front().second;
  EXPECT_EQ(notice.title, "second");
  EXPECT_EQ(notice.informativeText, "An update is available for Corvane Brivel");
  EXPECT_EQ(notice.actionButtonTitle, "Install");
  EXPECT_EQ(notice.userInfo.getInteger(UserNotificationListener::kUpdateNotificationKey), 1);
  EXPECT_EQ(notice.userInfo.getInteger(UserNotificationListener::kIdKey, -1), 0);
  EXPECT_TRUE(notice.userInfo.contains(UserNotificationListener::kObjectKey));
}

TEST_F(UpdateNotice, AClickReachesTheSubscriberOnceAndWithdrawsTheNotice) {
  struct Case {
    const char* what;
    int activationType;
    std::size_t activations;
    bool stays;
  };
  const Case cases[] = {
      {"contents", desktop::kActivationContentsClicked, 1, false},
      {"button", desktop::kActivationActionButtonClicked, 1, false},
      {"further action", desktop::kActivationAdditionalActionClicked, 1, false},
      {"no interaction", 0, 0, true},
      {"replied", 3, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    subscriber.activated.clear();
    ASSERT_TRUE(send());
    center.click(shownId(), c.activationType);
    EXPECT_EQ(subscriber.activated.size(), c.activations);
    EXPECT_EQ(center.delivered().size(), c.stays ? 1u : 0u);
    manager->RemoveNotification(kPendingUpdatesNotification);
    EXPECT_TRUE(center.delivered().empty());
  }
  EXPECT_TRUE(subscriber.dismissed.empty());
}

TEST_F(UpdateNotice, AWithdrawnNoticeStillListeningDoesNotAnswerForTheNewOne) {
  ASSERT_TRUE(send());
  manager->RemoveNotification(kPendingUpdatesNotification);
  manager->RemoveNotification(kPendingUpdatesNotification);  // nothing more to do
  ASSERT_TRUE(send());
  ASSERT_EQ(center.delivered().size(), 1u);
  center.click(shownId(), desktop::kActivationActionButtonClicked);
  EXPECT_EQ(subscriber.activated, std::vector<NotificationId>{kPendingUpdatesNotification});
}

TEST_F(UpdateNotice, OtherNoticesReachNoSubscriber) {
  ASSERT_TRUE(send());
  const auto ours = center.delivered().front().second.userInfo;
  struct Case {
    const char* what;
    plist::Dictionary userInfo;
  };
  plist::Dictionary otherId = ours;
  otherId[UserNotificationListener::kIdKey] = std::int64_t(4);
  plist::Dictionary otherObject = ours;
  otherObject[UserNotificationListener::kObjectKey] = std::int64_t(12345);
  plist::Dictionary unmarked = ours;
  unmarked.remove(UserNotificationListener::kObjectKey);
  const Case cases[] = {
      {"no user information", {}},
      {"another part's notice", plist::Dictionary{{"noticeKind", std::string("battery")}}},
      {"another id", otherId},
      {"another object", otherObject},
      {"no object", unmarked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    desktop::UserNotice foreign;
    foreign.title = "Battery low";
    foreign.userInfo = c.userInfo;
    const std::uint32_t id = center.deliver(foreign);
    center.click(id, desktop::kActivationContentsClicked);
    center.remove(id);
  }
  EXPECT_TRUE(subscriber.activated.empty());
  EXPECT_EQ(center.delivered().size(), 1u);
}

TEST_F(UpdateNotice, WithoutANotificationServiceNothingIsShown) {
  manager->SetNotificationCenter(nullptr);
  EXPECT_FALSE(send());
  EXPECT_TRUE(center.delivered().empty());
}

}  // namespace
