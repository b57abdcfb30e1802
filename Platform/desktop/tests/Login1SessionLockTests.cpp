// Locking the session through python3-dbusmock's logind on a private bus: the session of
// the given id receives Lock; an unknown session is refused.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/desktop/Login1SessionLock.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "testing/Patience.h"

namespace desktop {
namespace {

TEST(Login1SessionLock, LocksTheAgentsOwnSession) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  ipc::testing::DbusMockTemplate logind(bus.address(), "logind");
  ASSERT_TRUE(logind.waitForName("org.freedesktop.login1"));
  auto manager = sdbus::createProxy(logind.connection(), "org.freedesktop.login1", "/org/freedesktop/login1");
  std::string sessionPath;
  manager->callMethod("AddSession")
      .onInterface("org.freedesktop.DBus.Mock")
      .withArguments("c7", "seat0", std::uint32_t(1000), "tester", true)
      .storeResultsTo(sessionPath);

  // Listens for the session's Lock signal (the template's answer to Lock) on a thread.
  auto listener = sdbus::createSessionBusConnectionWithAddress(bus.address());
  std::atomic<int> locks{0};
  auto session = sdbus::createProxy(*listener, "org.freedesktop.login1", sessionPath);
  session->uponSignal("Lock").onInterface("org.freedesktop.login1.Session").call([&] { ++locks; });
  session->finishRegistration();
  listener->enterEventLoopAsync();

  EXPECT_TRUE(Login1SessionLock(bus.address(), "c7").lock());
  const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
  while (locks == 0 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  EXPECT_EQ(locks, 1);

  EXPECT_FALSE(Login1SessionLock(bus.address(), "no-such-session").lock());
  listener->leaveEventLoop();
}

}  // namespace
}  // namespace desktop
