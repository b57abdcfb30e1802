// Session, sleep and power-off events from python3-dbusmock's logind template on a
// private bus, delivered to the caller's loop; nothing after stop().

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>
#include <thread>

#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/log/PlatformLog.h"
#include "Platform/power/LogindSessionEvents.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "testing/Patience.h"

namespace power {
namespace {

using namespace std::chrono_literals;

class SessionEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    logind = std::make_unique<ipc::testing::DbusMockTemplate>(bus->address(), "logind");
    ASSERT_TRUE(logind->waitForName("org.freedesktop.login1"));
    auto manager = sdbus::createProxy(logind->connection(), "org.freedesktop.login1", "/org/freedesktop/login1");
    manager->callMethod("AddSession")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments("s7", "seat0", std::uint32_t(1000), "tester", true)
        .storeResultsTo(sessionPath);
    thread = std::thread([this] { loop.run(); });
  }
  void TearDown() override {
    if (!thread.joinable()) return;
    loop.stop();
    thread.join();
  }

  void emit(const char* signal, bool value) {
    auto mock = sdbus::createProxy(logind->connection(), "org.freedesktop.login1", "/org/freedesktop/login1");
    std::vector<sdbus::Variant> args{sdbus::Variant(value)};
    mock->callMethod("EmitSignal")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments("org.freedesktop.login1.Manager", signal, "b", args);
  }
  void setActive(bool active) {
    auto session = sdbus::createProxy(logind->connection(), "org.freedesktop.login1", sessionPath);
    std::map<std::string, sdbus::Variant> changed{{"Active", sdbus::Variant(active)}};
    session->callMethod("UpdateProperties")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments("org.freedesktop.login1.Session", changed);
  }

  // Calls a method of the mock's session object (Lock, Unlock, SetLockedHint, ...).
  template <class... Args>
  void callSession(const char* method, Args... args) {
    auto session = sdbus::createProxy(logind->connection(), "org.freedesktop.login1", sessionPath);
    session->callMethod(method).onInterface("org.freedesktop.login1.Session").withArguments(args...);
  }

  SessionEvents::Handlers recording() {
    SessionEvents::Handlers h;
    auto record = [this](std::string event) {
      EXPECT_TRUE(loop.isCurrent());  // delivered on the caller's loop
      std::lock_guard lock(mutex);
      events.push_back(std::move(event));
      changed.notify_all();
    };
    h.sessionActiveChanged = [record](bool a) { record(a ? "active" : "inactive"); };
    h.sessionLockedChanged = [record](bool l) { record(l ? "locked" : "unlocked"); };
    h.prepareForSleep = [record](bool s) { record(s ? "sleep" : "wake"); };
    h.prepareForShutdown = [record](bool s) { record(s ? "shutdown" : "shutdown cancelled"); };
    return h;
  }
  bool waitForEvents(size_t n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, corv::testing::patience(), [&] { return events.size() >= n; });
  }

  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<ipc::testing::DbusMockTemplate> logind;
  std::string sessionPath;
  runloop::AsioRunLoop loop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> events;
};

TEST_F(SessionEventsTest, SleepWakeShutdownAndTheSessionsActiveStateArriveInOrder) {
  LogindSessionEvents session(bus->address(), "s7");
  ASSERT_TRUE(session.start(loop, recording()));
  emit("PrepareForSleep", true);
  emit("PrepareForSleep", false);
  setActive(false);
  setActive(false);  // no change: nothing told
  setActive(true);
  emit("PrepareForShutdown", true);
  ASSERT_TRUE(waitForEvents(5));
  std::lock_guard lock(mutex);
  EXPECT_EQ(events, (std::vector<std::string>{"sleep", "wake", "inactive", "active", "shutdown"}));
}

// logind's Lock and Unlock signals and the locker's LockedHint both say whether the
// session is locked; each change is told once, whichever says it first.
TEST_F(SessionEventsTest, LockAndUnlockArriveOncePerChangeFromTheSignalsOrTheLockedHint) {
  LogindSessionEvents session(bus->address(), "s7");
  ASSERT_TRUE(session.start(loop, recording()));
  callSession("Lock");
  callSession("SetLockedHint", true);  // the locker confirms: no second "locked"
  callSession("Unlock");
  callSession("SetLockedHint", true);  // a locker that locks without being asked
  callSession("SetLockedHint", false);
  emit("PrepareForShutdown", true);
  ASSERT_TRUE(waitForEvents(5));
  std::lock_guard lock(mutex);
  EXPECT_EQ(events, (std::vector<std::string>{"locked", "unlocked", "locked", "unlocked", "shutdown"}));
}

TEST_F(SessionEventsTest, NothingArrivesAfterStop) {
  LogindSessionEvents session(bus->address(), "s7");
  ASSERT_TRUE(session.start(loop, recording()));
  emit("PrepareForSleep", true);
  ASSERT_TRUE(waitForEvents(1));
  session.stop();
  emit("PrepareForSleep", false);
  // A second follower, started after that, marks the point up to which the first one
  // would have told: its events after the stop are all the test may see.
  LogindSessionEvents later(bus->address(), "s7");
  ASSERT_TRUE(later.start(loop, recording()));
  emit("PrepareForShutdown", true);
  ASSERT_TRUE(waitForEvents(2));
  std::lock_guard lock(mutex);
  EXPECT_EQ(events, (std::vector<std::string>{"sleep", "shutdown"}));
}

TEST_F(SessionEventsTest, AnUnknownSessionIsReportedAsUnavailable) {
  std::mutex linesMutex;
  std::vector<std::string> lines;
  // The program's log, which gives each line its prefix, is where the line goes.
  platform_log::setSink([&](platform_log::Level level, std::string_view tag, std::string_view message) {
    std::lock_guard lock(linesMutex);
    lines.push_back(std::to_string(static_cast<int>(level)) + " " + std::string(tag) + ": " + std::string(message));
  });
  LogindSessionEvents session(bus->address(), "nosession");
  EXPECT_FALSE(session.start(loop, recording()));
  platform_log::setSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("1 session: cannot follow the session through logind: ", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace power
