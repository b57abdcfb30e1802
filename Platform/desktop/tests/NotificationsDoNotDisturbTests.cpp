// Do-not-disturb through python3-dbusmock's notification daemon on a private bus: a
// service offering inhibitions gets Inhibit and then UnInhibit with its own cookie; a
// service without them gets neither.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/desktop/NotificationsDoNotDisturb.h"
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
    bus = std::make_unique<ipc::testing::PrivateBus>();
    daemon = std::make_unique<ipc::testing::DbusMockTemplate>(bus->address(), "notification_daemon");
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

}  // namespace
}  // namespace desktop
