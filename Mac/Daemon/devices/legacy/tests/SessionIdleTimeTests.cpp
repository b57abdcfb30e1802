/*
 * Asks sessionIdleSeconds for its answer on a private bus: once with a fake screen-saver service
 * there, once with neither that service nor an X server.
 */
#include "Mac/Daemon/devices/legacy/SessionIdleTime.h"

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include "Platform/ipc/tests/PrivateBus.h"

namespace {

TEST(SessionIdleTime, TheScreenSaverServiceAnswersFirst) {
  // GTEST_SKIP returns from the test body, so no bus is started where one is unavailable.
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  auto service = sdbus::createSessionBusConnectionWithAddress(bus.address());
  service->requestName("org.freedesktop.ScreenSaver");
  auto object = sdbus::createObject(*service, "/org/freedesktop/ScreenSaver");
  object->registerMethod("GetSessionIdleTime").onInterface("org.freedesktop.ScreenSaver").implementedAs([] {
    return uint32_t{42};
  });
  object->finishRegistration();
  // The service replies from a thread of its own, since the query below holds this thread until it
  // has its answer.
  service->enterEventLoopAsync();
  SessionIdleTimeOptions options;
  options.busAddress = bus.address();
  EXPECT_EQ(sessionIdleSeconds(options), 42u);
  service->leaveEventLoop();
}

// Finding no source must give an empty optional, which a caller can tell from an idle time of 0
// seconds.
TEST(SessionIdleTime, WithoutTheServiceOrAnXServerThereIsNoIdleTime) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  SessionIdleTimeOptions options;
  options.busAddress = bus.address();
  options.display = ":987";  // no server there
  EXPECT_EQ(sessionIdleSeconds(options), std::nullopt);
}

}  // namespace
