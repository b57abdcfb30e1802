#include "Platform/ipc/BusDriver.h"

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include "Platform/ipc/tests/BusTestSupport.h"
#include "Platform/ipc/tests/DrivenConnection.h"
#include "Platform/runloop/LibraryDispatch.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace ipc::testing {
namespace {

constexpr const char* kBusName = "org.freedesktop.DBus";

// Calls a method of the peer `peer`, which never answers, with a short reply timeout: the
// answer's error name goes to `errorName`, and `loop` stops then. The proxy holds the call.
std::unique_ptr<sdbus::IProxy> callThatTimesOut(sdbus::IConnection& connection, const std::string& peer,
                                                std::string& errorName, runloop::RunLoop& loop) {
  auto proxy = sdbus::createProxy(connection, peer, "/nowhere");
  proxy->callMethodAsync("Anything")
      .onInterface("com.corvane.Test")
      .withTimeout(std::chrono::milliseconds(20))
      .uponReplyInvoke([&errorName, &loop](const sdbus::Error* error) {
        errorName = error ? error->getName() : "no error";
        loop.stop();
      });
  return proxy;
}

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
  std::string errorName;
  const auto proxy = callThatTimesOut(*connection, silent->getUniqueName(), errorName, loop);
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

// A held connection reads on no further, yet what it sends goes out and its calls' reply
// timeouts fire (nothing waiting on one of them waits for ever; the step that ends one may
// take one message in); released, it reads what came meanwhile.
TEST_F(BusTest, AHeldDriverSendsAndTimesOutButReadsOnNoFurtherUntilReleased) {
  constexpr int kAsked = 4;
  auto silent = sdbus::createSessionBusConnectionWithAddress(bus->address());
  auto connection = sdbus::createSessionBusConnectionWithAddress(bus->address());
  BusDriver driver(*connection, loop, nullptr);
  driver.refresh();
  BusDriver::holdReading(*connection);
  auto busProxy = sdbus::createProxy(*connection, kBusName, "/org/freedesktop/DBus");
  int answered = 0;
  for (int i = 0; i < kAsked; ++i)
    busProxy->callMethodAsync("GetId").onInterface(kBusName).uponReplyInvoke(
        [&](const sdbus::Error*, const std::string&) {
          if (++answered == kAsked) loop.stop();
        });
  std::string errorName;
  const auto proxy = callThatTimesOut(*connection, silent->getUniqueName(), errorName, loop);
  driver.refresh();
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(errorName, "org.freedesktop.DBus.Error.NoReply");
  // A turn of the loop later, the bus's answers (there long since) are still unread.
  loop.perform([&] { loop.stop(); });
  ASSERT_TRUE(runUntilStopped());
  EXPECT_LE(answered, 1);

  // The silent peer got the call the held connection sent.
  bool received = false;
  auto object = sdbus::createObject(*silent, "/nowhere");
  object->registerMethod("com.corvane.Test", "Anything", "", "", [&](sdbus::MethodCall) { received = true; });
  object->finishRegistration();
  ASSERT_TRUE(driveUntil(*silent, [&] { return received; }));

  BusDriver::releaseReading(*connection);
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(answered, kAsked);
}

}  // namespace
}  // namespace ipc::testing
