// The seat's user from python3-dbusmock's logind template on a private bus: the user of the
// seat's active session at start, and the new one when another session takes the seat.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CorvBrivelDriver/host/HostLog.h"
#include "CorvBrivelDriver/host/LogindSeatOwner.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "testing/Patience.h"

namespace driverhost {
namespace {

using namespace std::chrono_literals;

class LogindSeatOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    logind = std::make_unique<ipc::testing::DbusMockTemplate>(bus->address(), "logind");
    ASSERT_TRUE(logind->waitForName("org.freedesktop.login1"));
  }
  void TearDown() override {
    if (!thread.joinable()) return;
    loop.stop();
    thread.join();
  }

  void addSession(const char* id, uint32_t uid, const char* name) {
    auto manager = sdbus::createProxy(logind->connection(), "org.freedesktop.login1", "/org/freedesktop/login1");
    manager->callMethod("AddSession")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments(std::string(id), std::string("seat0"), uid, std::string(name), true);
  }
  bool waitForOwners(size_t n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, corv::testing::patience(), [&] { return owners.size() >= n; });
  }

  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<ipc::testing::DbusMockTemplate> logind;
  runloop::AsioRunLoop loop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::optional<uid_t>> owners;
};

TEST_F(LogindSeatOwnerTest, FollowsTheSeatsActiveSession) {
  addSession("c1", 1000, "first");
  HostLog log;
  LogindSeatOwner seat(log, bus->address());
  seat.setChangeHandler([&] {
    EXPECT_TRUE(loop.isCurrent());
    std::lock_guard lock(mutex);
    owners.push_back(seat.activeUid());
    changed.notify_all();
  });
  ASSERT_TRUE(seat.start(loop));
  thread = std::thread([this] { loop.run(); });
  ASSERT_TRUE(waitForOwners(1));
  addSession("c2", 1001, "second");
  ASSERT_TRUE(waitForOwners(2));
  std::lock_guard lock(mutex);
  EXPECT_EQ(owners, (std::vector<std::optional<uid_t>>{1000, 1001}));
}

TEST(LogindSeatOwnerWithoutLogindTest, NobodyIsTheSeatsUser) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  runloop::AsioRunLoop loop;
  HostLog log;
  LogindSeatOwner seat(log, bus.address());
  EXPECT_FALSE(seat.start(loop));
  EXPECT_FALSE(seat.activeUid());
}

}  // namespace
}  // namespace driverhost
