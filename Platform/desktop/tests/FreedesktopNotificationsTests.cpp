// User notices against python3-dbusmock's notification daemon on a private bus.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/desktop/FreedesktopNotifications.h"
#include "Platform/desktop/tests/NotificationDaemonSignals.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/UserInfoCodec.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/MockCalls.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/log/tests/PlatformLogLines.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "testing/Patience.h"

namespace desktop {
namespace {

using namespace std::chrono_literals;

// Runs the desktop notices against a mock notification daemon on a bus made for the test, then
// compares the calls the daemon recorded and the clicks that came back. The loop thread creates,
// uses and releases the connection, the driver and the notices; the test thread queries the daemon
// and emits its signals. onLoop carries work from the test thread to the loop and waits for it,
// and the activations are read that way too. Tear-down has to release the loop's objects before it
// stops the loop.
class NotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override { start(ipc::testing::PrivateBus::Users::kOwnerOnly, std::nullopt); }
  // The bus, the notification daemon (running as `daemonUser` when given) and the notices.
  void start(ipc::testing::PrivateBus::Users users, std::optional<uid_t> daemonUser) {
    // The skip returns from start alone, but GoogleTest then leaves out the test body and still
    // calls TearDown, which has to cope with a fixture that was never built.
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>(users);
    daemon = std::make_unique<ipc::testing::DbusMockTemplate>(bus->address(), "notification_daemon", daemonUser);
    // The name has to be owned before the notices exist, so that their first delivery meets a
    // running service.
    ASSERT_TRUE(daemon->waitForName("org.freedesktop.Notifications"));
    thread = std::thread([this] { loop.run(); });
    onLoop([&] {
      connection = sdbus::createSessionBusConnectionWithAddress(bus->address());
      driver = std::make_unique<ipc::BusDriver>(*connection, loop, [](const std::string&) {});
      // The callback dereferences `driver`, so the driver is created before the notices and
      // released after them.
      notices = std::make_unique<FreedesktopNotifications>(*connection, "CorvMgrDaemon", [this] { driver->refresh(); });
      // Each click is kept as a title and a type; an action identifier, when there is one, follows
      // a slash. Action "next_week" on "Reminder" gives "Reminder/next_week", while an empty
      // action gives just "Reminder".
      notices->addActivationHandler([this](const UserNotice& notice, int type, const std::string& action) {
        activations.push_back({notice.title + (action.empty() ? "" : "/" + action), type});
        activated.notify_all();
      });
    });
  }
  void TearDown() override {
    // The thread starts after the skip and the wait for the name, so when either ended the set-up
    // early there is nothing on the loop to release.
    if (!thread.joinable()) return;
    // Released in reverse order of creation, on the thread that used them. This has to come before
    // loop.stop(), because onLoop waits for a loop that still runs its work.
    onLoop([&] {
      notices.reset();
      driver.reset();
      connection.reset();
    });
    loop.stop();
    thread.join();
  }

  template <class F>
  void onLoop(F f) {
    // Waiting on the promise keeps `f` and the caller's locals alive while the loop uses them by
    // reference. Calling this from the loop thread itself would block forever, as the work it
    // waits for could not start.
    std::promise<void> done;
    loop.perform([&] {
      f();
      done.set_value();
    });
    done.get_future().get();
  }

  // The arguments of the calls the daemon received of one method (bounded wait for `count`
  // of them), read as property-list values.
  std::vector<plist::Array> calls(const std::string& method, size_t count) {
    // The proxy uses the mock's own connection, not `connection`, which belongs to the loop
    // thread.
    auto mock = sdbus::createProxy(daemon->connection(), "org.freedesktop.Notifications",
                                   "/org/freedesktop/Notifications");
    std::vector<plist::Array> matching;
    for (auto until = std::chrono::steady_clock::now() + corv::testing::patience(); std::chrono::steady_clock::now() < until;) {
      auto reply = mock->callMethod(mock->createMethodCall("org.freedesktop.DBus.Mock", "GetCalls"));
      // GetCalls returns the whole record at each poll, so the matches of the previous round are
      // dropped or they would be counted twice.
      matching.clear();
      reply.enterContainer("(tsav)");
      // Each entry is a time, a method name and an array of variants. All fields are read even
      // when the name does not match, since the reader has to reach the end of one struct before
      // it can enter the next.
      while (reply.enterStruct("tsav")) {
        std::uint64_t time = 0;
        std::string name;
        reply >> time >> name;
        plist::Array args;
        reply.enterContainer("v");
        for (;;) {
          std::string type, contents;
          // The number of arguments differs from call to call; an empty type marks the end of the
          // array.
          reply.peekType(type, contents);
          if (type.empty() || type[0] == '\0') break;
          args.push_back(ipc::UserInfoCodec::readVariant(reply));
        }
        reply.exitContainer();
        reply.exitStruct();
        if (name == method) matching.push_back(args);
      }
      // More than `count` calls may come back, and fewer when the time runs out, so callers check
      // the exact size themselves.
      if (matching.size() >= count) break;
      std::this_thread::sleep_for(10ms);
    }
    return matching;
  }

  void emitFromDaemon(const char* signal, const std::string& signature, std::vector<sdbus::Variant> args) {
    testing::emitFromNotificationDaemon(*daemon, signal, signature, std::move(args));
  }

  // Declared before the daemon and therefore destroyed after it: the daemon's bus outlives the
  // daemon.
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<ipc::testing::DbusMockTemplate> daemon;
  // run() must not return while nothing is queued, or a later onLoop would wait for work that
  // nobody runs.
  runloop::AsioRunLoop loop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread thread;
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<ipc::BusDriver> driver;
  std::unique_ptr<FreedesktopNotifications> notices;
  std::mutex mutex;
  std::condition_variable activated;
  std::vector<std::pair<std::string, int>> activations;
};

// Follows one notice through its whole life: delivery, a click on a button, a click on the notice
// itself, and removal.
TEST_F(NotificationsTest, ANoticeIsShownWithItsButtonsAndItsClicksComeBack) {
  UserNotice notice;
  notice.title = "Sign in again";
  notice.informativeText = "Your session ended.";
  notice.actionButtonTitle = "Log in";
  notice.otherButtonTitle = "Close";
  notice.userInfo.set("NotificationName", "SSOLoginRequiredNotification");
  std::uint32_t id = 0;
  onLoop([&] { id = notices->deliver(notice); });
  ASSERT_NE(id, 0u);

  auto notify = calls("Notify", 1);
  ASSERT_EQ(notify.size(), 1u);
  const auto& args = notify[0];
  // In the Notify call, argument 0 is the application name, 3 the summary, 4 the body and 5 the
  // actions. The actions are a flat list of identifier and label pairs; "default" stands for a
  // click on the notice itself and has an empty label here.
  ASSERT_GE(args.size(), 6u);
  EXPECT_EQ(args[0], plist::Value("CorvMgrDaemon"));
  EXPECT_EQ(args[3], plist::Value("Sign in again"));
  EXPECT_EQ(args[4], plist::Value("Your session ended."));
  EXPECT_EQ(args[5], plist::Value::array({"default", "", "action", "Log in", "other", "Close"}));

  // The daemon numbers its notices from 1.
  emitFromDaemon("ActionInvoked", "us", {sdbus::Variant(std::uint32_t(1)), sdbus::Variant(std::string("action"))});
  emitFromDaemon("ActionInvoked", "us", {sdbus::Variant(std::uint32_t(1)), sdbus::Variant(std::string("default"))});
  std::vector<std::pair<std::string, int>> seen;
  // Signals arrive on the loop some time after they are emitted, so the list is copied on the loop
  // until both clicks are in it.
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience(); std::chrono::steady_clock::now() < until;) {
    onLoop([&] { seen = activations; });
    if (seen.size() >= 2) break;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"Sign in again", kActivationActionButtonClicked},
                                                            {"Sign in again", kActivationContentsClicked}}));

  // remove takes the id that deliver returned, while the CloseNotification call has to carry the
  // daemon's own number, 1.
  onLoop([&] { notices->remove(id); });
  auto close = calls("CloseNotification", 1);
  ASSERT_EQ(close.size(), 1u);
  EXPECT_EQ(close[0].at(0), plist::Value(1));
  // Starts at 1 so that the check can pass only if the loop really wrote a zero.
  std::size_t left = 1;
  onLoop([&] { left = notices->delivered().size(); });
  EXPECT_EQ(left, 0u);
}

TEST_F(NotificationsTest, ANoticeClosedByTheUserIsNoLongerDelivered) {
  UserNotice notice;
  notice.title = "Restart";
  onLoop([&] { notices->deliver(notice); });
  ASSERT_EQ(calls("Notify", 1).size(), 1u);
  // Wait until the daemon's answer is in (the notice is known by the daemon's id).
  emitFromDaemon("NotificationClosed", "uu", {sdbus::Variant(std::uint32_t(1)), sdbus::Variant(std::uint32_t(2))});
  std::size_t left = 1;
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience(); std::chrono::steady_clock::now() < until && left;) {
    onLoop([&] { left = notices->delivered().size(); });
    if (left) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(left, 0u);
}

}  // namespace
}  // namespace desktop

namespace desktop {
namespace {

// Five signals are sent and two may count. Each of the others is wrong in one respect: its sender,
// its notice number or its action.
TEST_F(NotificationsTest, FurtherActionsComeBackByIdentifierOnlyFromTheServiceAndForOwnNotices) {
  UserNotice notice;
  notice.title = "Reminder";
  notice.actionButtonTitle = "Later";
  notice.otherButtonTitle = "Ignore";
  notice.additionalActions = {{"tomorrow", "Tomorrow"}, {"next_week", "Next week"}};
  onLoop([&] { notices->deliver(notice); });
  auto notify = calls("Notify", 1);
  ASSERT_EQ(notify.size(), 1u);
  // Additional actions follow the two buttons under their own identifiers, in the order in which
  // the notice lists them.
  EXPECT_EQ(notify[0].at(5), plist::Value::array({"default", "", "action", "Later", "other", "Ignore", "tomorrow",
                                                  "Tomorrow", "next_week", "Next week"}));

  // Number and action are both valid here, so the sender is the one thing that can rule this
  // signal out.
  testing::emitActionFromForeignSender(bus->address(), 1, "tomorrow");
  // The service's own signals: a notice it never showed for us, an action the notice does
  // not offer, then the real one.
  emitFromDaemon("ActionInvoked", "us", {sdbus::Variant(std::uint32_t(99)), sdbus::Variant(std::string("tomorrow"))});
  emitFromDaemon("ActionInvoked", "us", {sdbus::Variant(std::uint32_t(1)), sdbus::Variant(std::string("someday"))});
  emitFromDaemon("ActionInvoked", "us", {sdbus::Variant(std::uint32_t(1)), sdbus::Variant(std::string("next_week"))});
  // A last click marks the end of what the loop has to deliver.
  emitFromDaemon("ActionInvoked", "us", {sdbus::Variant(std::uint32_t(1)), sdbus::Variant(std::string("default"))});
  std::vector<std::pair<std::string, int>> seen;
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience(); std::chrono::steady_clock::now() < until;) {
    onLoop([&] { seen = activations; });
    // One connection's signals arrive in the order sent, so once the contents click is in, the
    // daemon's earlier signals have been dealt with and a wrongly accepted one would show in the
    // list.
    if (!seen.empty() && seen.back().second == kActivationContentsClicked) break;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"Reminder/next_week", kActivationAdditionalActionClicked},
                                                            {"Reminder", kActivationContentsClicked}}));
}

}  // namespace
}  // namespace desktop

namespace desktop {
namespace {

// On a bus other users reach, a program of another user holds the service's name.
class OtherUsersNotificationServiceTest : public NotificationsTest {
 protected:
  // The refusal text expected in the test below spells out this number, so the two have to change
  // together.
  static constexpr uid_t kOtherUid = 65534;  // nobody
  void SetUp() override {
    if (::geteuid() != 0)
      GTEST_SKIP() << "starting a process as a second user needs root (in a user namespace of its own the bus still "
                      "sees this same user)";
    // The bus has to admit everyone, as the daemon connects to it under the other uid.
    start(ipc::testing::PrivateBus::Users::kEveryone, kOtherUid);
  }
  std::vector<std::pair<std::string, int>> activationsSeen() {
    std::vector<std::pair<std::string, int>> seen;
    onLoop([&] { seen = activations; });
    return seen;
  }
};

// Its owner gets no notice (one line names it and its user) and its clicks count for
// nothing; once a program of this user holds the name, the next notice goes to that one
// and its click comes back.
TEST_F(OtherUsersNotificationServiceTest, GetsNoNoticeAndItsClicksCountForNothing) {
  platform_log::testing::PlatformLogLines log;
  std::string foreignOwner;
  // Asks the bus for the unique name behind the well-known one, because the log line names the
  // owner that way.
  sdbus::createProxy(daemon->connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus")
      ->callMethod("GetNameOwner")
      .onInterface("org.freedesktop.DBus")
      .withArguments(std::string("org.freedesktop.Notifications"))
      .storeResultsTo(foreignOwner);
  UserNotice secret;
  secret.title = "Signed in";
  secret.informativeText = "quill@example.com";
  std::uint32_t id = 0;
  // The first delivery gets an id because the owner's user is not known yet; the refusal follows
  // later and shows up in the log.
  onLoop([&] { id = notices->deliver(secret); });
  EXPECT_NE(id, 0u) << "it waits for the owner's user";
  const std::string refusal = "the owner " + foreignOwner +
                              " of org.freedesktop.Notifications runs as user 65534, not as this user: no notice goes to it";
  std::vector<std::string> lines;
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience(); std::chrono::steady_clock::now() < until;) {
    lines = log.lines();
    if (!lines.empty()) break;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(lines, std::vector<std::string>{refusal});
  // Both start at 1 so that zeros must come from the loop. With the owner now known to be foreign,
  // the waiting notice is gone and a new delivery is turned down at once with id 0.
  std::size_t shown = 1, again = 1;
  onLoop([&] {
    shown = notices->delivered().size();
    again = notices->deliver(secret);
  });
  EXPECT_EQ(shown, 0u);
  EXPECT_EQ(again, 0u);
  EXPECT_TRUE(ipc::testing::recordedCallsOf(*daemon, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                            "Notify")
                  .empty());
  // Nothing is checked here; the final comparison of the activations would show this click if it
  // had counted.
  emitFromDaemon("ActionInvoked", "us", {sdbus::Variant(std::uint32_t(1)), sdbus::Variant(std::string("default"))});

  // The other user's program ends; this user's daemon takes the name.
  daemon.reset();
  // The old daemon is reset first because a plain assignment would start the new one while the old
  // one still held the name.
  daemon = std::make_unique<ipc::testing::DbusMockTemplate>(bus->address(), "notification_daemon");
  ASSERT_TRUE(daemon->waitForName("org.freedesktop.Notifications"));
  UserNotice own;
  own.title = "Battery low";
  // Refused until the notices have seen the name change hands.
  id = 0;
  // A refused attempt returns 0 and sends nothing, so however many tries this takes, the new
  // daemon records exactly one Notify call.
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience(); std::chrono::steady_clock::now() < until && !id;) {
    onLoop([&] { id = notices->deliver(own); });
    if (!id) std::this_thread::sleep_for(10ms);
  }
  ASSERT_NE(id, 0u);
  auto notify = calls("Notify", 1);
  ASSERT_EQ(notify.size(), 1u);
  EXPECT_EQ(notify[0].at(3), plist::Value("Battery low"));
  // The new daemon counts from 1 again, so this is the number of "Battery low".
  emitFromDaemon("ActionInvoked", "us", {sdbus::Variant(std::uint32_t(1)), sdbus::Variant(std::string("default"))});
  std::vector<std::pair<std::string, int>> seen;
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience(); std::chrono::steady_clock::now() < until && seen.empty();) {
    seen = activationsSeen();
    if (seen.empty()) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"Battery low", kActivationContentsClicked}}));
  // Still a single line: neither the second delivery nor the refused retries logged the refusal
  // again.
  EXPECT_EQ(log.lines(), std::vector<std::string>{refusal});
}

}  // namespace
}  // namespace desktop
