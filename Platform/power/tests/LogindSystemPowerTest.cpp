// The logind adapter against python3-dbusmock's logind template on a private bus.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/power/LogindSystemPower.h"

extern char** environ;

namespace power {
namespace {

using namespace std::chrono_literals;

std::string unavailable() {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) return why;
  if (std::system("/usr/bin/python3 -c 'import dbusmock' >/dev/null 2>&1") != 0) return "python3-dbusmock is missing";
  return {};
}

// dbusmock's logind template serving the system-bus name on the private bus.
class MockLogind {
 public:
  explicit MockLogind(const std::string& address) {
    std::string env = "DBUS_SYSTEM_BUS_ADDRESS=" + address;
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("DBUS_SYSTEM_BUS_ADDRESS=", 0) != 0) envp.push_back(*e);
    envp.push_back(env.data());
    envp.push_back(nullptr);
    const char* argv[] = {"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char* const*>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    connection_ = sdbus::createSessionBusConnectionWithAddress(address);
  }
  ~MockLogind() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Waits (bounded) until the template owns its name.
  bool ready() {
    auto bus = sdbus::createProxy(*connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    for (int i = 0; i < 500; ++i) {
      bool has = false;
      bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments("org.freedesktop.login1").storeResultsTo(has);
      if (has) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  void prepareForSleep(bool start) {
    auto mock = sdbus::createProxy(*connection_, "org.freedesktop.login1", "/org/freedesktop/login1");
    std::vector<sdbus::Variant> args{sdbus::Variant(start)};
    mock->callMethod("EmitSignal")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments("org.freedesktop.login1.Manager", "PrepareForSleep", "b", args);
  }

  // Number of inhibitors logind lists, waiting (bounded) until it equals `expected`.
  size_t inhibitors(size_t expected) {
    auto manager = sdbus::createProxy(*connection_, "org.freedesktop.login1", "/org/freedesktop/login1");
    std::vector<sdbus::Struct<std::string, std::string, std::string, std::string, uint32_t, uint32_t>> list;
    for (int i = 0; i < 1000; ++i) {  // the template notices a dropped inhibitor in its own time
      manager->callMethod("ListInhibitors").onInterface("org.freedesktop.login1.Manager").storeResultsTo(list);
      if (list.size() == expected) break;
      std::this_thread::sleep_for(20ms);
    }
    return list.size();
  }

 private:
  pid_t pid_ = -1;
  std::unique_ptr<sdbus::IConnection> connection_;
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
    return changed.wait_for(lock, 10s, [&] { return list.size() >= n; });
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

}  // namespace
}  // namespace power
