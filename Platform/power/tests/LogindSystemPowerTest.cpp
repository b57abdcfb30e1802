// The logind adapter against python3-dbusmock's logind template on a private bus.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/log/PlatformLog.h"
#include "Platform/power/LogindSystemPower.h"
#include "testing/Patience.h"

extern char** environ;

namespace power {
namespace {

using namespace std::chrono_literals;

std::string unavailable() { return ipc::testing::DbusMockTemplate::unavailableReason(); }

// dbusmock's logind template serving the system-bus name on the private bus.
class MockLogind {
 public:
  explicit MockLogind(const std::string& address) : process_(address, "logind") {}

  // Waits (bounded) until the template owns its name.
  bool ready() { return process_.waitForName("org.freedesktop.login1"); }

  void prepareForSleep(bool start) {
    auto mock = sdbus::createProxy(process_.connection(), "org.freedesktop.login1", "/org/freedesktop/login1");
    std::vector<sdbus::Variant> args{sdbus::Variant(start)};
    mock->callMethod("EmitSignal")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments("org.freedesktop.login1.Manager", "PrepareForSleep", "b", args);
  }

  // Number of inhibitors logind lists, waiting (bounded) until it equals `expected`.
  size_t inhibitors(size_t expected) {
    auto manager = sdbus::createProxy(process_.connection(), "org.freedesktop.login1", "/org/freedesktop/login1");
    std::vector<sdbus::Struct<std::string, std::string, std::string, std::string, uint32_t, uint32_t>> list;
    // The template notices a dropped inhibitor in its own time.
    for (const auto until = std::chrono::steady_clock::now() + corv::testing::patience(); std::chrono::steady_clock::now() < until;) {
      manager->callMethod("ListInhibitors").onInterface("org.freedesktop.login1.Manager").storeResultsTo(list);
      if (list.size() == expected) break;
      std::this_thread::sleep_for(20ms);
    }
    return list.size();
  }

 private:
  ipc::testing::DbusMockTemplate process_;
};

struct Messages {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<Message, uint64_t>> list;
  SystemPower::Callback callback() {
    return [this](Message m, uint64_t a) {
      std::lock_guard lock(mutex);
      list.emplace_back(m, a);
      changed.notify_all();
    };
  }
  bool waitFor(size_t n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, corv::testing::patience(), [&] { return list.size() >= n; });
  }
};

TEST(LogindSystemPower, HoldsADelayInhibitorWhileAwakeAndReleasesItWhenSleepIsAcknowledged) {
  if (auto why = unavailable(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  MockLogind logind(bus.address());
  ASSERT_TRUE(logind.ready());

  LogindSystemPower power(bus.address());
  Messages messages;
  ASSERT_TRUE(power.registerForSystemPower(messages.callback()));
  EXPECT_TRUE(power.registered());
  EXPECT_TRUE(power.holdsInhibitor());
  EXPECT_EQ(logind.inhibitors(1), 1u);

  logind.prepareForSleep(true);
  ASSERT_TRUE(messages.waitFor(1));
  EXPECT_EQ(messages.list[0].first, Message::WillSleep);
  EXPECT_TRUE(power.holdsInhibitor());  // held until the acknowledgement
  power.allowPowerChange(messages.list[0].second + 1);  // not the pending message: ignored
  EXPECT_TRUE(power.holdsInhibitor());
  power.allowPowerChange(messages.list[0].second);
  EXPECT_FALSE(power.holdsInhibitor());

  logind.prepareForSleep(false);
  ASSERT_TRUE(messages.waitFor(2));
  EXPECT_EQ(messages.list[1].first, Message::HasPoweredOn);
  EXPECT_TRUE(power.holdsInhibitor());
  EXPECT_GE(logind.inhibitors(1), 1u);

  power.deregisterForSystemPower();
  EXPECT_FALSE(power.registered());
  EXPECT_FALSE(power.holdsInhibitor());
}

TEST(LogindSystemPower, RegistrationFailsWithoutLogind) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  LogindSystemPower power(bus.address());
  Messages messages;
  EXPECT_FALSE(power.registerForSystemPower(messages.callback()));
  EXPECT_FALSE(power.registered());
  EXPECT_FALSE(power.holdsInhibitor());
}

// The agent's parts that follow sleep each register, and the device bus registers again at
// each start: without a bus to reach logind on, the process says so once, not once a try.
// (Each test runs in a process of its own: nothing was said before.)
TEST(LogindSystemPower, LogindOutOfReachIsSaidOnceWhoeverTries) {
  char pattern[] = "/tmp/corvane-no-bus-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  // The system bus as the agent finds it (no address of its own): the one the environment
  // names, here a socket nobody serves.
  const std::string address = std::string("unix:path=") + pattern + "/bus";
  const char* before = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
  std::vector<std::string> lines;
  std::mutex mutex;
  platform_log::setSink([&](platform_log::Level level, std::string_view tag, std::string_view message) {
    std::lock_guard lock(mutex);
    lines.push_back(std::to_string(static_cast<int>(level)) + " " + std::string(tag) + " " + std::string(message));
  });
  {
    LogindSystemPower clipboard("");
    LogindSystemPower devices("");
    Messages messages;
    for (LogindSystemPower* power : {&clipboard, &devices, &devices, &devices})
      EXPECT_FALSE(power->registerForSystemPower(messages.callback()));
  }
  platform_log::setSink({});
  if (kept) ::setenv("DBUS_SYSTEM_BUS_ADDRESS", kept->c_str(), 1); else ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  ::rmdir(pattern);
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0].rfind("1 power cannot reach logind: ", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace power
