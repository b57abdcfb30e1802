// Do-not-disturb through python3-dbusmock's notification daemon on a private bus: a
// service offering inhibitions gets Inhibit and then UnInhibit with its own cookie; a
// service without them gets neither, and a service of another user is not asked at all.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Platform/desktop/NotificationsDoNotDisturb.h"
#include "Platform/log/PlatformLog.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"

namespace desktop {
namespace {

constexpr const char* kInterface = "org.freedesktop.Notifications";

class NotificationsDoNotDisturbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    setenv("GSETTINGS_BACKEND", "memory", 1);  // never the user's own settings
    startDaemon(ipc::testing::PrivateBus::Users::kOwnerOnly, std::nullopt);
  }

  // The notification daemon on a bus of its own, run as `user` (this user when none).
  void startDaemon(ipc::testing::PrivateBus::Users users, std::optional<uid_t> user) {
    bus = std::make_unique<ipc::testing::PrivateBus>(users);
    daemon = std::make_unique<ipc::testing::DbusMockTemplate>(bus->address(), "notification_daemon", user);
    ASSERT_TRUE(daemon->waitForName(kInterface));
    mock = sdbus::createProxy(daemon->connection(), kInterface, "/org/freedesktop/Notifications");
  }

  void offerInhibitions() {
    addMethod("GetCapabilities", "", "as", "ret = ['body', 'inhibitions']");
    addMethod("Inhibit", "ssa{sv}", "u", "ret = 42");
    addMethod("UnInhibit", "u", "", "");
  }
  void addMethod(const std::string& name, const std::string& in, const std::string& out, const std::string& code) {
    mock->callMethod("AddMethod").onInterface("org.freedesktop.DBus.Mock").withArguments(kInterface, name, in, out, code);
  }
  // The arguments of each call of a method, as the mock recorded them.
  std::vector<std::vector<sdbus::Variant>> callsOf(const std::string& name) {
    std::vector<sdbus::Struct<std::uint64_t, std::vector<sdbus::Variant>>> calls;
    mock->callMethod("GetMethodCalls").onInterface("org.freedesktop.DBus.Mock").withArguments(name).storeResultsTo(calls);
    std::vector<std::vector<sdbus::Variant>> out;
    for (auto& call : calls) out.push_back(std::get<1>(call));
    return out;
  }

  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<ipc::testing::DbusMockTemplate> daemon;
  std::unique_ptr<sdbus::IProxy> mock;
};

TEST_F(NotificationsDoNotDisturbTest, InhibitsAndLiftsWithItsCookie) {
  offerInhibitions();
  NotificationsDoNotDisturb dnd(bus->address());
  EXPECT_TRUE(dnd.toggle());
  EXPECT_TRUE(dnd.inhibited());
  auto inhibits = callsOf("Inhibit");
  ASSERT_EQ(inhibits.size(), 1u);
  EXPECT_EQ(inhibits[0][0].get<std::string>(), "com.corvane.manager");

  EXPECT_TRUE(dnd.toggle());
  EXPECT_FALSE(dnd.inhibited());
  auto lifts = callsOf("UnInhibit");
  ASSERT_EQ(lifts.size(), 1u);
  EXPECT_EQ(lifts[0][0].get<std::uint32_t>(), 42u);
}

TEST_F(NotificationsDoNotDisturbTest, AServiceWithoutInhibitionsIsNotAsked) {
  NotificationsDoNotDisturb dnd(bus->address());
  dnd.toggle();  // GNOME's setting where its schema is installed, else nothing
  EXPECT_FALSE(dnd.inhibited());
  EXPECT_TRUE(callsOf("Inhibit").empty());
}

// The service's name is held by a daemon of another user that offers inhibitions: it is
// asked nothing (so it can neither take the agent's inhibition nor say one holds), do-not-
// disturb is not on through it, and one line names it and its user.
class NotificationsDoNotDisturbOfAnotherUserTest : public NotificationsDoNotDisturbTest {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    if (::geteuid() != 0)
      GTEST_SKIP() << "starting a process as a second user needs root (in a user namespace of its own the bus still "
                      "sees this same user)";
    setenv("GSETTINGS_BACKEND", "memory", 1);
    constexpr uid_t kOtherUid = 65534;  // nobody
    startDaemon(ipc::testing::PrivateBus::Users::kEveryone, kOtherUid);
  }
};

TEST_F(NotificationsDoNotDisturbOfAnotherUserTest, IsNotAskedAndHoldsNothingBack) {
  offerInhibitions();
  std::string owner;
  sdbus::createProxy(daemon->connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus")
      ->callMethod("GetNameOwner")
      .onInterface("org.freedesktop.DBus")
      .withArguments(std::string(kInterface))
      .storeResultsTo(owner);

  std::vector<std::string> lines;
  platform_log::setSink([&](platform_log::Level, std::string_view tag, std::string_view line) {
    if (tag == "do not disturb") lines.emplace_back(line);
  });
  NotificationsDoNotDisturb dnd(bus->address());
  dnd.toggle();  // GNOME's setting where its schema is installed, else nothing
  platform_log::setSink({});

  EXPECT_FALSE(dnd.inhibited());
  EXPECT_EQ(lines, std::vector<std::string>{"the owner " + owner +
                                            " of org.freedesktop.Notifications runs as user 65534, not as this "
                                            "user: it is not asked to hold notices back"});
  EXPECT_TRUE(callsOf("GetCapabilities").empty());
  EXPECT_TRUE(callsOf("Inhibit").empty());
}

}  // namespace
}  // namespace desktop
