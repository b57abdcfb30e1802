// A second start of the settings window hands its arguments (the web sign-in's redirect
// with its code among them) to the host that holds "com.corvane.brivel.Host": to a host of
// this user, and never to a program of another user that took the name on a bus other
// users reach.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/host/HostInstance.h"
#include "Mac/PreferencePane/tests/OtherUsersHost.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"

namespace {

using brivel::HostInstance;
using Users = ipc::testing::PrivateBus::Users;

const std::vector<std::string> kRedirect{"com.corvane.brivel://cidpauth?code=c0de-Quill&state=7f3a"};

TEST(HostInstanceHandOver, TheArgumentsReachTheHostOfThisUser) {
  for (const Users users : {Users::kOwnerOnly, Users::kEveryone}) {
    ipc::testing::PrivateBus bus(users);
    runloop::ManualRunLoop loop;
    HostInstance first(loop, bus.address());
    std::optional<std::vector<std::string>> handed;
    ASSERT_TRUE(first.claim([&](const std::vector<std::string>& arguments) { handed = arguments; }));

    // The second start runs in a process of its own: its synchronous call is answered by
    // the first's loop, turned here meanwhile.
    std::optional<bool> sent;
    std::thread second([&] {
      runloop::ManualRunLoop secondLoop;
      HostInstance instance(secondLoop, bus.address());
      EXPECT_FALSE(instance.claim([](const std::vector<std::string>&) {}));
      sent = instance.handOver(kRedirect);
    });
    for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
         !handed && std::chrono::steady_clock::now() < until;)
      loop.runOnce();
    second.join();
    EXPECT_EQ(sent, std::optional<bool>(true));
    EXPECT_EQ(handed, std::optional<std::vector<std::string>>(kRedirect));
  }
}

// The name's owner runs as another user and would take HandOver: it is told nothing, and
// one line names it and its user.
TEST(HostInstanceHandOver, AnOwnerOfAnotherUserIsHandedNothing) {
  if (auto why = brivel::testing::OtherUsersHost::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus(Users::kEveryone);
  brivel::testing::OtherUsersHost squatter(bus.address());
  ASSERT_TRUE(squatter.ready());

  std::vector<std::string> lines;
  prefpane::setPaneLogSink([&](const std::string&, unsigned, const std::string& line) { lines.push_back(line); });
  runloop::ManualRunLoop loop;
  HostInstance instance(loop, bus.address());
  EXPECT_FALSE(instance.claim([](const std::vector<std::string>&) {}));
  EXPECT_FALSE(instance.handOver(kRedirect));
  prefpane::setPaneLogSink({});

  EXPECT_EQ(lines, std::vector<std::string>{"the owner " + squatter.uniqueName() +
                                            " of com.corvane.brivel.Host runs as user 65534, not as this user: the "
                                            "arguments are not handed to it"});
  EXPECT_FALSE(squatter.wasHandedOver());
}

}  // namespace
