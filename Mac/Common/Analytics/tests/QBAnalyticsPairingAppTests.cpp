// The receiver pairing application's events: its analytics object posts, a listening one
// in another connection of the same private session bus records the events.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "testing/Patience.h"

namespace corv::testing {
namespace {

using namespace std::chrono_literals;

// Poster and listener each have their own connection to one private bus but share a single run
// loop, so whatever the listener records has crossed the bus. Posting alone records nothing; a
// test must run the loop until the events arrive.
class QBAnalyticsPairingApp : public ::testing::Test {
 protected:
  // When no private bus can be started, GTEST_SKIP returns here, the pointers stay null and the
  // test body isn't run.
  void SetUp() override {
    if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    ipc::DBusNotificationCenter::Options options;
    options.address = bus->address();
    posterCenter = std::make_unique<ipc::DBusNotificationCenter>(options);
    listenerCenter = std::make_unique<ipc::DBusNotificationCenter>(options);
    poster = make("com.example.pairing", *posterCenter);
    listener = make("com.example.agent", *listenerCenter);
  }
  std::unique_ptr<RecordingQBAnalytics> make(const std::string& applicationId, ipc::NotificationCenter& center) {
    CORVAnalytics::Environment environment;
    environment.settings.applicationId = applicationId;
    environment.mainLoop = &loop;
    environment.notifications = &center;
    return std::make_unique<RecordingQBAnalytics>(environment);
  }
  // Runs the loop until the listener has recorded `count` events (a hang guard only).
  void runUntilEvents(std::size_t count) {
    // If events go missing, this timer ends the run and the test fails on its comparison instead
    // of hanging.
    auto guard = loop.addTimer(corv::testing::patience(), [this] { loop.stop(); });
    auto poll = loop.addTimer(
        1ms,
        [&] {
          // Several events can arrive between two polls, so the count may jump past the target; an
          // equality test could then miss it.
          if (listener->events.size() >= count) loop.stop();
        },
        1ms);
    loop.run();
    guard->cancel();
    poll->cancel();
  }

  // Members are destroyed in reverse order: analytics objects first, then the centers they refer
  // to, then the bus, and last the loop whose address they were given.
  runloop::AsioRunLoop loop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<ipc::DBusNotificationCenter> posterCenter, listenerCenter;
  std::unique_ptr<RecordingQBAnalytics> poster, listener;
};

TEST_F(QBAnalyticsPairingApp, EachNotificationOfTheApplicationIsOneEventOfTheListener) {
  listener->startListeningForDistributedDaemonNotifications();
  listener->startListeningForDistributedUINotifications();
  // The repeated call must not register twice, or the listener would record the events in
  // duplicate and the comparison would fail.
  listener->startListeningForDistributedUINotifications();
  loop.perform([] {});
  poster->tavrinAppOpened();
  poster->tavrinAppButtonClickedLearnMore();
  poster->tavrinAppButtonClickedAdvanced();
  poster->tavrinAppButtonClickedUnpairDevice();
  poster->tavrinAppButtonClickedNext();
  poster->tavrinAppAdvancedWindowOpened();
  poster->tavrinAppAdvancedWindowClosed();
  poster->tavrinAppDevicePairingFailed();
  poster->tavrinAppDevicePairingSucceededForProduct(0x4082);
  // Posted straight through the center to get malformed notifications onto the bus: one lacks its
  // product, the next has a count that is no number. Neither has a row in the expected list.
  posterCenter->post(QBAnalyticsTavrinAppDevicePairingSucceeded, "com.example.pairing", {});  // no product
  posterCenter->post(QBAnalyticsTavrinNumberOfListedDevices, "com.example.pairing", {{"count", "three"}});
  poster->tavrinNumberOfListedDevices(3);
  poster->tavrinAppClosed();
  poster->postDistributedNotificationOnMainThread(QBAnalyticsUpgradeStarted, {});
  // Thirteen pairing notifications less the two malformed ones leave eleven events; the upgrade
  // notification is counted in upgrades instead.
  runUntilEvents(11);
  auto event = [](const char* name, std::optional<plist::Value> data = std::nullopt,
                  std::optional<plist::Value> extra = std::nullopt) {
    plist::Dictionary out{{"evcat", "tavrin_app"}, {"evname", name}};
    if (data) out.set("evdata", *data);
    if (extra) out.set("extra", *extra);
    return out;
  };
  const std::vector<plist::Dictionary> expected{
      event("open"),
      event("button_click", "learn_more"),
      event("button_click", "advanced"),
      event("button_click", "unpair_device"),
      event("button_click", "next"),
      event("advanced", "open"),
      event("advanced", "close"),
      event("tavrin_device_failed_pair"),
      event("tavrin_device_paired", std::nullopt, plist::Value(plist::Dictionary{{"device_id", "4082"}})),
      event("number_of_tavrin_devices", std::nullopt, plist::Value("3")),
      event("close"),
  };
  EXPECT_EQ(listener->events, expected);
  EXPECT_EQ(listener->upgrades, 1);
  // The poster never started listening, so its own notifications must not come back to it as
  // events.
  EXPECT_TRUE(poster->events.empty());
}

}  // namespace
}  // namespace corv::testing
