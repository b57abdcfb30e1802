#include <gtest/gtest.h>

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "Mac/Common/Network/NetCheck.h"
#include "testing/netns/OwnNamespaces.h"
#include "testing/TiedChild.h"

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

// What a probe in a network namespace of its own answered, or why it could not run.
struct PrivateProbe {
  std::optional<int> result;
  std::string whyNot;  // the machine's refusal of the namespace
};

// Child exit codes beside the probe's result (plus 10).
enum : int { kNoNamespace = 100, kLoopbackNotUp = 101, kIcmpNotAsAsked = 102 };

// Runs `probe` in a child process inside a network namespace of its own (in a user
// namespace of its own where this user may not make one alone), holding only the loopback
// interface, with ICMP echo sockets allowed to the child's group or to no one.
PrivateProbe inPrivateNetwork(bool loopbackUp, bool icmpAllowed, const std::function<int()>& probe) {
  int refusal[2];
  if (pipe2(refusal, O_CLOEXEC) != 0) return {std::nullopt, "pipe failed"};
  pid_t pid = corv::testing::forkTied();
  if (pid == 0) {
    close(refusal[0]);
    if (int error = corv::testing::UnshareForThisUser(CLONE_NEWNET)) {
      (void)!write(refusal[1], &error, sizeof error);
      _exit(kNoNamespace);
    }
    if (loopbackUp) {
      int s = socket(AF_INET, SOCK_DGRAM, 0);
      ifreq request{};
      std::strcpy(request.ifr_name, "lo");
      if (ioctl(s, SIOCGIFFLAGS, &request) != 0) _exit(kLoopbackNotUp);
      request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
      if (ioctl(s, SIOCSIFFLAGS, &request) != 0) _exit(kLoopbackNotUp);
      close(s);
    }
    // The groups allowed ICMP echo sockets: the child's own, or none (low above high; a user
    // namespace takes only groups it maps, and a new network namespace allows none to start with).
    const std::string range = icmpAllowed ? std::to_string(getgid()) + " " + std::to_string(getgid()) : "1 0";
    const int written = corv::testing::WriteWholeFile("/proc/sys/net/ipv4/ping_group_range", range.c_str());
    if (written != 0 && (icmpAllowed || written != EINVAL)) _exit(kIcmpNotAsAsked);
    const int icmp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if ((icmp >= 0) != icmpAllowed) _exit(kIcmpNotAsAsked);
    if (icmp >= 0) close(icmp);
    _exit(probe() + 10);
  }
  close(refusal[1]);
  int error = 0;
  const bool refused = pid > 0 && read(refusal[0], &error, sizeof error) == sizeof error;
  close(refusal[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  if (refused) return {std::nullopt, std::string("this machine lets this user make no network namespace for the "
                                                 "probe, neither alone nor in a user namespace of its own: ") +
                                         std::strerror(error)};
  if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) >= kNoNamespace) {
    ADD_FAILURE() << "the probe's private network was not set up: "
                  << (pid < 0 ? std::string("fork failed") : "child status " + std::to_string(status));
    return {};
  }
  return {WEXITSTATUS(status) - 10, ""};
}

TEST(NetCheckHost, LoopbackAnswersWhenIcmpSocketsAreAllowed) {
  auto probe = inPrivateNetwork(true, true, [] { return NetCheck::checkNetworkForHostTimeout("127.0.0.1", 2000); });
  if (!probe.whyNot.empty()) GTEST_SKIP() << probe.whyNot;
  ASSERT_TRUE(probe.result);
  EXPECT_EQ(*probe.result, NetCheck::kReachable);
}

TEST(NetCheckHost, ForbiddenIcmpSocketsGiveUnknown) {
  auto probe = inPrivateNetwork(true, false, [] { return NetCheck::checkNetworkForHostTimeout("127.0.0.1", 500); });
  if (!probe.whyNot.empty()) GTEST_SKIP() << probe.whyNot;
  ASSERT_TRUE(probe.result);
  EXPECT_EQ(*probe.result, NetCheck::kUnknown);
}

TEST(NetCheckHost, UnresolvableOrSilentHostIsUnreachable) {
  auto unresolved =
      inPrivateNetwork(true, true, [] { return NetCheck::checkNetworkForHostTimeout("host.invalid.", 500); });
  if (!unresolved.whyNot.empty()) GTEST_SKIP() << unresolved.whyNot;
  ASSERT_TRUE(unresolved.result);
  EXPECT_EQ(*unresolved.result, NetCheck::kUnreachable);
  // With the loopback interface down nothing answers.
  auto silent = inPrivateNetwork(false, true, [] { return NetCheck::checkNetworkForHostTimeout("127.0.0.1", 300); });
  ASSERT_TRUE(silent.result) << silent.whyNot;
  EXPECT_EQ(*silent.result, NetCheck::kUnreachable);
}

}  // namespace
