// The updater's results reach the agent that started it through the channel it was
// handed, as the same user info they are posted with on the bus.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CorvMgrUpdater/ResultPoster.h"
#include "Mac/Common/OtherAdditions/UpdaterResults.h"
#include "Platform/ipc/InProcessNotificationCenter.h"

namespace purvek {
namespace {

// The results waiting at the agent's end, in order.
std::vector<plist::Dictionary> received(int fd) {
  std::vector<plist::Dictionary> results;
  std::string packet(kMaxResultPacket, '\0');
  for (ssize_t length; (length = ::recv(fd, packet.data(), packet.size(), MSG_DONTWAIT)) > 0;) {
    auto result = resultOfPacket(std::string_view(packet.data(), static_cast<std::size_t>(length)));
    EXPECT_TRUE(result);
    if (result) results.push_back(*result);
  }
  return results;
}

TEST(ResultPoster, EachResultGoesThroughTheChannelAsItIsPostedOnTheBus) {
  int ends[2];
  ASSERT_TRUE(makeResultChannel(ends));
  ipc::InProcessNotificationCenter center;
  IPC poster(center, ends[1]);
  RequestInfo request;
  request.productName = "4082_fw_bt_2";
  request.messageId = 1;
  request.contextId = 9;
  poster.PostResult(request, 0, 2);          // a check
  poster.PostResult(request, 4, 0, 40);      // a download's progress
  poster.PostInstallResult(request, 0, 12);  // an installation
  std::vector<plist::Dictionary> onTheBus;
  for (const auto& notification : center.posted()) onTheBus.push_back(notification.userInfo);
  ASSERT_EQ(onTheBus.size(), 3u);
  EXPECT_EQ(received(ends[0]), onTheBus);
  EXPECT_EQ(onTheBus[2].getInteger("ipc_result", -1), 3);
  ::close(ends[0]);
  // With the agent's end gone the result is still posted, and the updater goes on.
  poster.PostInstallResult(request, 0, 0);
  EXPECT_EQ(center.posted().size(), 4u);
  ::close(ends[1]);
}

// The descriptor is taken only when the variable names it and it is a socket; the
// variable goes, and the descriptor is closed on exec from then on.
TEST(ResultPoster, TheChannelIsTakenOnlyAsTheAgentHandsIt) {
  // The test's own descriptor 3, if it has one, is put back at the end; meanwhile 3 is held
  // by /dev/null between the cases, so that no end made for a case is 3 already.
  const int saved = ::fcntl(kResultDescriptor, F_DUPFD_CLOEXEC, 10);
  const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int nothing = ::fcntl(opened, F_DUPFD_CLOEXEC, 10);
  ::close(opened);
  ASSERT_EQ(::dup2(nothing, kResultDescriptor), kResultDescriptor);
  struct Case {
    const char* what;
    const char* variable;
    bool socket;
    int taken;
  };
  for (const Case& c : {Case{"no variable", nullptr, true, -1}, Case{"another number", "7", true, -1},
                        Case{"not a number", "3x", true, -1}, Case{"not a socket", "3", false, -1},
                        Case{"the agent's channel", "3", true, kResultDescriptor}}) {
    SCOPED_TRACE(c.what);
    int ends[2] = {-1, -1};
    if (c.socket) {
      ASSERT_TRUE(makeResultChannel(ends));
    } else {
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    }
    ASSERT_EQ(::dup2(ends[1], kResultDescriptor), kResultDescriptor);
    if (c.variable)
      ::setenv(kResultDescriptorVariable, c.variable, 1);
    else
      ::unsetenv(kResultDescriptorVariable);
    EXPECT_EQ(takeResultDescriptor(), c.taken);
    EXPECT_EQ(std::getenv(kResultDescriptorVariable), nullptr);
    if (c.taken >= 0) {
      EXPECT_EQ(::fcntl(kResultDescriptor, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    }
    ::dup2(nothing, kResultDescriptor);
    ::close(ends[0]);
    ::close(ends[1]);
  }
  if (saved >= 0) {
    ::dup2(saved, kResultDescriptor);
    ::close(saved);
  } else {
    ::close(kResultDescriptor);
  }
  ::close(nothing);
}

}  // namespace
}  // namespace purvek
