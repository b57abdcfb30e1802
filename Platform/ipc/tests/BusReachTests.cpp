#include "Platform/ipc/BusReach.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include "Platform/ipc/tests/DrivenConnection.h"
#include "Platform/ipc/tests/LaidOutBus.h"
#include "Platform/ipc/tests/PrivateBus.h"

namespace ipc::testing {
namespace {

// The answer for a connection to `address`, once the bus has told its process (the
// connection driven here).
BusReach::Answer reachThrough(const std::string& address) {
  auto connection = sdbus::createSessionBusConnectionWithAddress(address);
  BusReach reach(*connection, {});
  bool told = false;
  reach.whenTold([&] { told = true; });
  EXPECT_TRUE(driveUntil(*connection, [&] { return told; }));
  return reach.answer();
}

// A bus that admits every user is this user's alone only where no other user reaches any
// socket it listens on: not through a link out of a closed folder, nor at a second address.
TEST(BusReach, ABusIsThisUsersAloneOnlyWhereNoOtherUserReachesAnyOfItsSockets) {
  if (auto why = PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    Layout layout;
    bool onlyThisUser;
    std::string why;  // its start
  };
  for (const Case& c :
       {Case{Layout::kClosedFolder, true, ""},
        Case{Layout::kOpenFolder, false, "other users may enter the folders of the bus socket "},
        Case{Layout::kLinkToAnOpenFolder, false, "other users may enter the folders of the bus socket "},
        Case{Layout::kSecondAddressInAnOpenFolder, false, "other users may enter the folders of the bus socket "},
        Case{Layout::kSecondAbstractAddress, false, "the bus daemon listens on an abstract socket @"}}) {
    SCOPED_TRACE(describe(c.layout));
    LaidOutBus bus(c.layout);
    const auto answer = reachThrough(bus.address());
    EXPECT_EQ(answer.onlyThisUser, c.onlyThisUser) << answer.why;
    EXPECT_EQ(answer.why.substr(0, c.why.size()), c.why) << answer.why;
    // Where others may enter, it is the open folder that lets them in.
    if (!c.onlyThisUser && c.layout != Layout::kSecondAbstractAddress) {
      EXPECT_NE(answer.why.find(bus.openFolder().string()), std::string::npos) << answer.why;
    }
  }
}

// The process the bus names must be one that listens where we are connected: a process of
// this user that does not (here the test itself) proves nothing. Without a name from the
// bus, the process that made the socket (here the daemon) is looked at.
TEST(BusReach, TheProcessLookedAtIsOneThatListensWhereTheConnectionIs) {
  if (auto why = PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  LaidOutBus bus(Layout::kClosedFolder);
  auto connection = sdbus::createSessionBusConnectionWithAddress(bus.address());
  const int fd = connection->getEventLoopPollData().fd;
  const auto notTheDaemon = BusReach::ofConnection(fd, ::getpid());
  EXPECT_FALSE(notTheDaemon.onlyThisUser);
  EXPECT_EQ(
      notTheDaemon.why.rfind("the bus daemon's process " + std::to_string(::getpid()) + " does not listen at ", 0), 0u)
      << notTheDaemon.why;
  EXPECT_TRUE(BusReach::ofConnection(fd, std::nullopt).onlyThisUser);
}

TEST(BusReach, ASocketWithoutAPathIsNotThisUsersAlone) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const auto answer = BusReach::ofConnection(pair[0], std::nullopt);
  EXPECT_FALSE(answer.onlyThisUser);
  EXPECT_EQ(answer.why, "the bus socket has no path (abstract or unnamed)");
  ::close(pair[0]);
  ::close(pair[1]);
  EXPECT_FALSE(BusReach::ofConnection(-1, std::nullopt).onlyThisUser);
}

}  // namespace
}  // namespace ipc::testing
