// Two processes of the suite on a private bus follow each other's opt-in.

#include <poll.h>
#include <sys/syscall.h>

#include "CORVAnalytics/CORVAnalytics.h"
#include "CORVAnalytics/OptInFiles.h"
#include "CORVAnalytics/tests/AnalyticsTestSupport.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "ulsclient/tests/ChildProcess.h"
#include "testing/Patience.h"

namespace corv {
namespace {

using namespace std::chrono_literals;

// Blocks until a process that is not our child has ended (false when it is still there
// after `limit`, a guard against a hung test).
bool waitForForeignEnd(pid_t pid, std::chrono::milliseconds limit) {
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;
  pollfd p{fd, POLLIN, 0};
  bool ended = ::poll(&p, 1, static_cast<int>(limit.count())) == 1;
  ::close(fd);
  return ended;
}

std::vector<long> numbers(const std::string& line) {
  std::vector<long> out;
  std::stringstream s(line.substr(line.find(' ') + 1));
  for (long n; s >> n;) out.push_back(n);
  return out;
}

TEST(TwoProcesses, FollowEachOthersOptInAndIgnoreTheirOwnPosts) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  testing::AnalyticsFolders folders;
  auto peerLog = folders.root() / "peer-child.log";
  uls::testing::ChildProcess peer(CORV_ANALYTICS_PEER, {folders.root().string(), CORV_STAND_IN_CLIENT},
                                  {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}, {"CORV_TEST_CHILD_LOG", peerLog}});
  ASSERT_EQ(peer.readLine(corv::testing::patience()), "ready");

  ipc::DBusNotificationCenter::Options options;
  options.address = bus.address();
  ipc::DBusNotificationCenter center(options);
  runloop::ManualRunLoop loop;
  testing::RecordingAnalytics analytics({folders.settings("com.example.probe"), &loop, &center});
  loop.runUntilIdle();  // its observer is registered
  std::vector<std::string> seen;
  center.addObserver(analytics.syncSuiteKey(), loop, [&](const ipc::Notification& n) {
    seen.push_back(n.object);
    loop.stop();
  });
  // Until this process has heard `count` posts in all (they may come while the loop runs
  // for other reasons).
  auto waitForPosts = [&](std::size_t count) {
    while (seen.size() < count) loop.run();
  };

  analytics.onUserOptedIn(true);
  EXPECT_GT(analytics.engine()->analyticsTask(), 0);
  loop.runUntilIdle();  // posts
  auto line = peer.readLine(corv::testing::patience());
  ASSERT_TRUE(line);
  auto reported = numbers(*line);
  ASSERT_EQ(reported.size(), 2u) << *line;
  EXPECT_EQ(reported[0], 1);  // opted in, and its own client runs
  pid_t theirs = static_cast<pid_t>(reported[1]);
  EXPECT_GT(theirs, 0);
  waitForPosts(1);

  analytics.onUserOptedIn(false);
  loop.runUntilIdle();
  line = peer.readLine(corv::testing::patience());
  ASSERT_TRUE(line);
  reported = numbers(*line);
  ASSERT_EQ(reported.size(), 3u) << *line;
  EXPECT_EQ(reported[0], 0);
  EXPECT_EQ(reported[1], 0);                             // no current client any more
  EXPECT_EQ(static_cast<pid_t>(reported[2]), theirs);  // told to end
  ASSERT_TRUE(waitForForeignEnd(theirs, corv::testing::patience()));
  std::ifstream in(peerLog);
  std::vector<std::string> peerLines;
  for (std::string l; std::getline(in, l);) peerLines.push_back(l);
  ASSERT_EQ(peerLines.size(), 2u);
  EXPECT_EQ(peerLines[1], ".EOF");  // ended quietly: no event of its own, no ".OFF"
  waitForPosts(2);

  // Each process heard only the other's posts: ours went out twice and changed nothing here.
  EXPECT_EQ(seen, (std::vector<std::string>{"com.example.probe", "com.example.probe"}));
  EXPECT_EQ(analytics.hooks, (std::vector<std::string>{"will YES stored NO", "did YES stored YES",
                                                       "will NO stored NO", "did NO stored NO"}));
  peer.closeInput();
  EXPECT_EQ(peer.finish("", false).status, 0);
}

}  // namespace
}  // namespace corv
