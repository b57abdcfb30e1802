#include "Platform/ipc/BusDriver.h"

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include "Platform/ipc/tests/BusTestSupport.h"
#include "Platform/runloop/LibraryDispatch.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace ipc::testing {
namespace {

constexpr const char* kBusName = "org.freedesktop.DBus";

TEST_F(BusTest, DriverDeliversAsyncRepliesOnAManualLoop) {
  runloop::ManualRunLoop manual;
  auto connection = sdbus::createSessionBusConnectionWithAddress(bus->address());
  std::string failure;
  BusDriver driver(*connection, manual, [&](const std::string& why) { failure = why; });
  auto proxy = sdbus::createProxy(*connection, kBusName, "/org/freedesktop/DBus");
  std::string busId;
  proxy->callMethodAsync("GetId").onInterface(kBusName).uponReplyInvoke(
      [&](const sdbus::Error* error, const std::string& id) {
        ASSERT_EQ(error, nullptr);
        busId = id;
        manual.stop();
      });
  driver.refresh();
  manual.run();
  EXPECT_EQ(busId.size(), 32u);
  EXPECT_TRUE(failure.empty());
}

// The connection's callbacks run inside the bus library's dispatch, marked so for work that
// must not start under the library's locks; the mark ends with the dispatch.
TEST_F(BusTest, DriverMarksTheCallbacksItRunsAsInsideTheLibrarysDispatch) {
  runloop::ManualRunLoop manual;
  auto connection = sdbus::createSessionBusConnectionWithAddress(bus->address());
  BusDriver driver(*connection, manual, nullptr);
  auto proxy = sdbus::createProxy(*connection, kBusName, "/org/freedesktop/DBus");
  bool answered = false, insideAtTheAnswer = false;
  proxy->callMethodAsync("GetId").onInterface(kBusName).uponReplyInvoke([&](const sdbus::Error*, const std::string&) {
    answered = true;
    insideAtTheAnswer = runloop::LibraryDispatch::inside();
    manual.stop();
  });
  EXPECT_FALSE(runloop::LibraryDispatch::inside());
  driver.refresh();
  manual.run();
  ASSERT_TRUE(answered);
  EXPECT_TRUE(insideAtTheAnswer);
  EXPECT_FALSE(runloop::LibraryDispatch::inside());
}

TEST_F(BusTest, DriverArmsTheReplyTimeout) {
  // A peer that never answers: its connection is never processed.
  auto silent = sdbus::createSessionBusConnectionWithAddress(bus->address());
  auto connection = sdbus::createSessionBusConnectionWithAddress(bus->address());
  BusDriver driver(*connection, loop, nullptr);
  auto proxy = sdbus::createProxy(*connection, silent->getUniqueName(), "/nowhere");
  std::string errorName;
  proxy->callMethodAsync("Anything")
      .onInterface("com.corvane.Test")
      .withTimeout(std::chrono::milliseconds(20))
      .uponReplyInvoke([&](const sdbus::Error* error) {
        errorName = error ? error->getName() : "no error";
        loop.stop();
      });
  driver.refresh();
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(errorName, "org.freedesktop.DBus.Error.NoReply");
}

TEST_F(BusTest, DriverReportsALostConnectionOnce) {
  auto connection = sdbus::createSessionBusConnectionWithAddress(bus->address());
  int failures = 0;
  BusDriver driver(*connection, loop, [&](const std::string&) {
    ++failures;
    loop.stop();
  });
  driver.refresh();
  bus.reset();  // the daemon goes away
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(driver.failed());
  loop.run();  // nothing is left to watch: returns
}

}  // namespace
}  // namespace ipc::testing
