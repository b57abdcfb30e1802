#include <gtest/gtest.h>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "Mac/Common/Network/NetCheck.h"

namespace {

using corv::NetCheck;

TEST(NetCheckPacket, InternetChecksumOfOddLength) {
  const std::uint8_t bytes[] = {0x01, 0x02, 0x03};
  // Little-endian host: 0x0201 + 0x0003 = 0x0204, inverted 0xFDFB.
  EXPECT_EQ(NetCheck::in_cksum(bytes, 3), 0xFDFB);
}

TEST(NetCheckPacket, EchoRequestLayoutAndChecksum) {
  auto packet = NetCheck::makeEchoRequest(0x3412, 0);
  ASSERT_EQ(packet.size(), 48u);
  EXPECT_EQ(packet[0], 8);
  EXPECT_EQ(packet[1], 0);
  EXPECT_EQ(packet[4], 0x12);
  EXPECT_EQ(packet[5], 0x34);
  for (int i = 8; i < 32; ++i) EXPECT_EQ(packet[static_cast<std::size_t>(i)], 0) << i;
  // A correct checksum makes the sum over the whole packet 0.
  EXPECT_EQ(NetCheck::in_cksum(packet.data(), packet.size()), 0);
}

TEST(NetCheckPacket, IdentifierOfALargeProcessId) { EXPECT_EQ(NetCheck::identifierForPid(70000), 4464); }

TEST(NetCheckPacket, ReplyRecognition) {
  std::uint8_t reply[48] = {};
  reply[0] = 0;  // echo reply
  reply[4] = 0x11;
  reply[5] = 0x70;  // identifier 4464 in network order
  EXPECT_EQ(NetCheck::parseICMPResponse(reply, 48, 4464), 0);
  EXPECT_EQ(NetCheck::parseICMPResponse(reply, 48, 4465), -1);  // another process's probe
  EXPECT_EQ(NetCheck::parseICMPResponse(reply, 47, 4464), -1);  // short
  reply[0] = 3;
  EXPECT_EQ(NetCheck::parseICMPResponse(reply, 48, 4464), -1);  // another type
  // With a 20-byte IPv4 header in front.
  std::uint8_t withHeader[68] = {};
  withHeader[0] = 0x45;
  std::memcpy(withHeader + 20, reply, 48);
  withHeader[20] = 0;
  EXPECT_EQ(NetCheck::parseICMPResponse(withHeader, 68, 4464), 0);
  EXPECT_EQ(NetCheck::parseICMPResponse(withHeader, 60, 4464), -1);
}

TEST(NetCheckHost, EmptyHostIsUnreachableWithoutTraffic) {
  EXPECT_EQ(NetCheck::checkNetworkForHostTimeout("", 100), NetCheck::kUnreachable);
}

// Runs `probe` in a child process inside a network namespace of its own, holding only
// the loopback interface, and returns its result (or nullopt when the machine cannot
// give the child a namespace).
std::optional<int> inPrivateNetwork(bool loopbackUp, const char* pingGroupRange, const std::function<int()>& probe) {
  pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNET) != 0) _exit(100);
    if (loopbackUp) {
      int s = socket(AF_INET, SOCK_DGRAM, 0);
      ifreq request{};
      std::strcpy(request.ifr_name, "lo");
      if (ioctl(s, SIOCGIFFLAGS, &request) != 0) _exit(101);
      request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
      if (ioctl(s, SIOCSIFFLAGS, &request) != 0) _exit(101);
      close(s);
    }
    int fd = open("/proc/sys/net/ipv4/ping_group_range", O_WRONLY);
    if (fd < 0 || write(fd, pingGroupRange, std::strlen(pingGroupRange)) < 0) _exit(102);
    close(fd);
    _exit(probe() + 10);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) >= 100) return std::nullopt;
  return WEXITSTATUS(status) - 10;
}

TEST(NetCheckHost, LoopbackAnswersWhenIcmpSocketsAreAllowed) {
  auto result = inPrivateNetwork(true, "0 2147483647", [] { return NetCheck::checkNetworkForHostTimeout("127.0.0.1", 2000); });
  if (!result) GTEST_SKIP() << "this machine cannot create a network namespace for the probe";
  EXPECT_EQ(*result, NetCheck::kReachable);
}

TEST(NetCheckHost, ForbiddenIcmpSocketsGiveUnknown) {
  auto result = inPrivateNetwork(true, "1 0", [] { return NetCheck::checkNetworkForHostTimeout("127.0.0.1", 500); });
  if (!result) GTEST_SKIP() << "this machine cannot create a network namespace for the probe";
  EXPECT_EQ(*result, NetCheck::kUnknown);
}

TEST(NetCheckHost, UnresolvableOrSilentHostIsUnreachable) {
  auto unresolved =
      inPrivateNetwork(true, "0 2147483647", [] { return NetCheck::checkNetworkForHostTimeout("host.invalid.", 500); });
  if (!unresolved) GTEST_SKIP() << "this machine cannot create a network namespace for the probe";
  EXPECT_EQ(*unresolved, NetCheck::kUnreachable);
  // With the loopback interface down nothing answers.
  auto silent = inPrivateNetwork(false, "0 2147483647", [] { return NetCheck::checkNetworkForHostTimeout("127.0.0.1", 300); });
  ASSERT_TRUE(silent);
  EXPECT_EQ(*silent, NetCheck::kUnreachable);
}

}  // namespace
