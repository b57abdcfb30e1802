// The agent's events between the rooms and the settings-interface server: what a room
// reports reaches the server while it is subscribed, in the order of the subscribers, and
// no one once it has gone; a question a room asks has the room's own answer while no one
// answers it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/Daemon/app/AgentEvents.h"
#include "Mac/Daemon/app/tests/AgentRig.h"
#include "Mac/Daemon/app/tests/FakeDeviceObject.h"

namespace agent::testing {
namespace {

TEST(AgentEventChannel, EachSubscriberHearsAPostInTurnUntilItsSubscriptionEnds) {
  AgentEventChannel<int> channel;
  std::vector<std::string> heard;
  EXPECT_FALSE(channel.post(1));  // no one listens: dropped
  auto first = channel.subscribe([&](int n) { heard.push_back("first " + std::to_string(n)); });
  {
    auto second = channel.subscribe([&](int n) { heard.push_back("second " + std::to_string(n)); });
    EXPECT_TRUE(channel.post(2));
  }
  EXPECT_TRUE(channel.post(3));
  first.end();
  EXPECT_FALSE(channel.post(4));
  EXPECT_THAT(heard, ::testing::ElementsAre("first 2", "second 2", "first 3"));
}

TEST(AgentEventChannel, ASubscriptionMovedOnEndsOnceWithItsLastHolder) {
  AgentEventChannel<> channel;
  int heard = 0;
  AgentEventSubscription kept;
  {
    auto made = channel.subscribe([&] { ++heard; });
    kept = std::move(made);
  }
  channel.post();
  EXPECT_EQ(heard, 1);
  kept = AgentEventSubscription();
  channel.post();
  EXPECT_EQ(heard, 1);
}

TEST(AgentEventQuestion, TheRoomsOwnAnswerStandsWhileNoOneAnswers) {
  AgentEventQuestion<std::string, int> question{"none"};
  EXPECT_EQ(question.ask(7), "none");
  {
    auto answer = question.answerWith([](int n) { return "answered " + std::to_string(n); });
    EXPECT_EQ(question.ask(7), "answered 7");
  }
  EXPECT_EQ(question.ask(7), "none");
}

// A mouse behind a receiver, of the suite's made-up unit.
FakeDeviceObject receiverMouse() {
  FakeDeviceObject d;
  d.model = d.product = 0x4082;
  d.unit = 0x1A2B3C4D;
  d.extended = 2;
  d.bus = 2;
  d.path = "sim:receiver/1";
  d.name = "Test Mouse";
  return d;
}

std::vector<std::int64_t> deviceNotificationTypes(AgentRig& rig) {
  std::vector<std::int64_t> types;
  for (const auto& n : rig.notifications.posted())
    if (n.name == kNotificationDeviceNotification) types.push_back(n.userInfo.getInteger("notificationType"));
  rig.notifications.clearPosted();
  return types;
}

// The device manager reports to what it was attached to: the server has it take the
// reports to the agent's events, and hears them there.
TEST(AgentEvents, TheDeviceManagersReportsReachTheServerThroughTheEventsItWasAttachedTo) {
  AgentRig rig;
  ASSERT_EQ(rig.devices.events(), &rig.events);
  auto device = receiverMouse();
  rig.devices.events()->addDevice(device);
  EXPECT_THAT(deviceNotificationTypes(rig), ::testing::ElementsAre(QBDaemonNotifNewDeviceArrived));
  ASSERT_EQ(rig.events.getDeviceInfoList().size(), 1u);  // the account front's view of the devices
  EXPECT_EQ(rig.events.getDeviceInfoList()[0]->productId, 0x4082u);
  rig.devices.events()->removeDevice(device);
  EXPECT_THAT(deviceNotificationTypes(rig), ::testing::ElementsAre(QBDaemonNotifDeviceRemoved));
}

TEST(AgentEvents, TheStoresChangesReachTheSettingsWindowAsTheDeviceNotification) {
  AgentRig rig;
  rig.notifications.clearPosted();
  rig.settings->updateGlobalSettingsPostNotification(plist::Dictionary{{"logCollectionEnabled", true}}, true);
  EXPECT_THAT(deviceNotificationTypes(rig), ::testing::Contains(kDaemonNotificationGlobalSettingsChanged));
}

// Once the server has gone, the rooms' reports reach no one and their questions get the
// rooms' own answers: none reaches the object that went.
TEST(AgentEvents, AfterTheServerHasGoneNoReportReachesIt) {
  AgentRig rig;
  auto device = receiverMouse();
  rig.events.addDevice(device);
  ASSERT_EQ(rig.events.getDeviceInfoList().size(), 1u);
  rig.delegate.reset();
  rig.api.reset();
  EXPECT_TRUE(rig.events.getDeviceInfoList().empty());
  EXPECT_FALSE(rig.events.capsLockState.ask());
  EXPECT_EQ(rig.events.callerOfSsoRequest("req-1"), std::nullopt);
  EXPECT_FALSE(rig.events.deviceArrived.post(device));
  EXPECT_FALSE(rig.events.daemonNotification.post(kDaemonNotificationGlobalSettingsChanged, 0xFFFF, 0xFFFF, 0, nullptr));
  EXPECT_FALSE(rig.events.pluginGlobalSettingsWritten.post(plist::Dictionary{{"key", 1}}));
}

}  // namespace
}  // namespace agent::testing
