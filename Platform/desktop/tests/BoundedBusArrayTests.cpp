// An array argument read with a bound, over a private bus: arrays up to the bound are read
// whole, longer ones are refused with the reading stopped at the first element past the
// bound, whatever the array's length.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/desktop/BoundedBusArray.h"
#include "Platform/desktop/tests/ConnectionOnLoop.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "testing/Patience.h"

namespace desktop {
namespace {

constexpr const char* kPath = "/com/corvane/test/Bounded";
constexpr const char* kInterface = "com.corvane.test.Bounded";
constexpr std::size_t kLimit = 8;

TEST(BoundedBusArray, ReadsUpToTheBoundAndStopsAtTheFirstElementPastIt) {
  ipc::testing::PrivateBus bus;
  testing::ConnectionOnLoop server(bus.address());
  std::unique_ptr<sdbus::IObject> object;
  // What the method found after a refusal: the element that follows the refused one.
  std::optional<int32_t> nextAfterRefusal;
  server.onLoop([&] {
    object = sdbus::createObject(*server.connection, kPath);
    object->registerMethod(kInterface, "Take", "aiu", "uu", [&](sdbus::MethodCall call) {
      try {
        const auto ids = readBoundedArray<int32_t>(call, kLimit, "ids");
        uint32_t after = 0;
        call >> after;  // the argument after the array is read as usual
        auto reply = call.createReply();
        reply << uint32_t(ids.size()) << after;
        reply.send();
      } catch (const sdbus::Error& error) {
        int32_t next = -1;
        call >> next;
        nextAfterRefusal = next;
        call.createErrorReply(error).send();
      }
    });
    object->finishRegistration();
    server.driver->rearm();
  });
  auto client = sdbus::createSessionBusConnectionWithAddress(bus.address());
  auto proxy = sdbus::createProxy(*client, server.connection->getUniqueName(), kPath);

  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, kLimit, kLimit + 1, std::size_t{1000000}}) {
    SCOPED_TRACE(count);
    std::vector<int32_t> ids(count);
    for (std::size_t i = 0; i < count; ++i) ids[i] = static_cast<int32_t>(i);
    server.onLoop([&] { nextAfterRefusal.reset(); });
    try {
      uint32_t read = 0, after = 0;
      // A million ids take the bus long to pass, the longer under a sanitizer and a load: the
      // wait is a test's ceiling, not the bus's default of 25 s.
      proxy->callMethod("Take")
          .onInterface(kInterface)
          .withTimeout(corv::testing::patience())
          .withArguments(ids, uint32_t(77))
          .storeResultsTo(read, after);
      EXPECT_LE(count, kLimit) << "answered";
      EXPECT_EQ(read, count);
      EXPECT_EQ(after, 77u);
    } catch (const sdbus::Error& error) {
      EXPECT_GT(count, kLimit) << error.getMessage();
      EXPECT_EQ(error.getName(), "org.freedesktop.DBus.Error.LimitsExceeded");
      EXPECT_EQ(error.getMessage(), "more than 8 ids");
      server.onLoop([&] {
        // Elements 0 to kLimit were decoded, the refusal came at kLimit: the next one is
        // still unread.
        EXPECT_EQ(nextAfterRefusal, std::optional<int32_t>(count > kLimit + 1 ? int32_t(kLimit + 1) : -1));
      });
    }
  }
  server.stop([&] { object.reset(); });
}

}  // namespace
}  // namespace desktop
