#include "Platform/ipc/BusReach.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include "Platform/ipc/tests/PrivateBus.h"

namespace ipc::testing {
namespace {

TEST(BusReach, OnlyABusWhoseSocketFolderNoOtherUserMayEnterIsThisUsersAlone) {
  if (auto why = PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    PrivateBus::Users users;
    bool onlyThisUser;
    const char* why;
  };
  for (const Case& c : {Case{PrivateBus::Users::kOwnerOnly, true, ""},
                        Case{PrivateBus::Users::kEveryone, false, "other users may enter the folders of the bus socket "}}) {
    PrivateBus bus(c.users);
    auto connection = sdbus::createSessionBusConnectionWithAddress(bus.address());
    const auto answer = BusReach::ofConnection(connection->getEventLoopPollData().fd);
    EXPECT_EQ(answer.onlyThisUser, c.onlyThisUser) << bus.address();
    EXPECT_EQ(answer.why.substr(0, std::string(c.why).size()), c.why) << answer.why;
  }
}

TEST(BusReach, ASocketWithoutAPathIsNotThisUsersAlone) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const auto answer = BusReach::ofConnection(pair[0]);
  EXPECT_FALSE(answer.onlyThisUser);
  EXPECT_EQ(answer.why, "the bus socket has no path (abstract or unnamed)");
  ::close(pair[0]);
  ::close(pair[1]);
  EXPECT_FALSE(BusReach::ofConnection(-1).onlyThisUser);
}

}  // namespace
}  // namespace ipc::testing
