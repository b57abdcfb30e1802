// orsolo-peer processes in network namespaces of the test's own. Two of them: the
// handshake, the device connect and data each way over real veth links; then, through a
// relay of the test's own on the bridge, a corrupted frame or a frame of another tunnel
// ends the tunnel with one log line and is never handled, and a frame reflected to its
// sender is dropped there. Three of them: they find each other by broadcast, and a beacon
// captured on the bridge and sent again, as it was or relabelled as a ping, is refused.
// Four: an outsider without keys replays captured pings from eight addresses and holds
// every waiting place, and the paired peer and a new one still connect; answers A with B's
// captured ServerHello beside B's replayed pings, and A's tunnel goes to the real B; sends
// captured hellos of A's again past the handshake time, and a new peer still pairs; or
// floods a peer's discovery port, and the pair stays up, and comes up again after the
// peer's restart.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceKeySet.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryPackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/HelloReplayMemory.h"
#include "CrossPlatform/travex/lib/orsolo/src/PacketHeader.h"
#include "CrossPlatform/travex/lib/orsolo/src/TunnelPackets.h"
#include "CrossPlatform/travex/lib/orsolo/tests/KeylessOpenings.h"
#include "CrossPlatform/travex/lib/orsolo/tests/PeerFixture.h"
#include "Platform/net/Buffer.h"
#include "Platform/net/SocketAddress.h"
#include "testing/netns/NamespaceRig.h"
#include "testing/Patience.h"

namespace corvane::orsolo {
namespace {

using corv::testing::NamespaceRig;
using corv::testing::RigProcess;

constexpr uint16_t kPort = 59866;
constexpr uint16_t kRelayPort = 59870;
constexpr uint16_t kBroadcastPort = 59867;
// The error-level line of a hello sent back to its sender as the other side's answer (the
// same text shows in debug lines too).
constexpr const char* kRefusalLogLine = "log 1 Error -1: hostId missmatch; expecting: host-b, got host-a.";

std::string PeerProgram() { return ORSOLO_PEER_PROGRAM; }

// Gives the peer its device ("<channel> [<peerChannel> <peerHostId>]") and waits until it
// holds it: a datagram or hello that reaches a host before its device is dropped unseen.
void AddDevice(RigProcess& peer, const std::string& words) {
  peer.WriteLine("device " + words);
  const std::string added = "device " + words.substr(0, words.find(' ')) + " added";
  ASSERT_TRUE(peer.WaitForLine(added)) << "waited for \"" << added << "\", saw:\n" << peer.Transcript();
}

// Frames between the initiator (A) and the acceptor (B), as the relay on the bridge sees
// them; the hook decides what goes where.
class Relay {
 public:
  enum Direction { kAToB, kBToA };
  struct Frame {
    uint32_t id = 0;
    std::vector<uint8_t> bytes;
  };
  // Called for every whole frame; it sends what it wants with Send.
  using Hook = std::function<void(Relay&, Direction, Frame)>;

  Relay(NamespaceRig& rig, const std::string& target, Hook hook, uint16_t port = kRelayPort) : hook_(std::move(hook)) {
    listener_ = rig.BridgeSocket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    auto local = net::SocketAddress::FromText(NamespaceRig::kBridgeAddress, port);
    EXPECT_EQ(::bind(listener_, reinterpret_cast<const sockaddr*>(&local.Get()), sizeof(sockaddr_in)), 0);
    EXPECT_EQ(::listen(listener_, 1), 0);
    toB_ = rig.BridgeSocket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    target_ = net::SocketAddress::FromText(target, kPort);
    thread_ = std::thread([this] { Run(); });
  }
  ~Relay() {
    stop_ = true;
    thread_.join();
    for (int fd : {listener_, toA_, toB_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  void Send(Direction direction, const std::vector<uint8_t>& bytes) {
    int fd = direction == kAToB ? toB_ : toA_;
    (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  void Forward(Direction direction, const Frame& frame) { Send(direction, frame.bytes); }

 private:
  void Run() {
    pollfd accepting{listener_, POLLIN, 0};
    while (!stop_ && ::poll(&accepting, 1, 50) <= 0) {
    }
    if (stop_) return;
    toA_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (::connect(toB_, reinterpret_cast<const sockaddr*>(&target_.Get()), sizeof(sockaddr_in)) != 0) return;
    std::vector<uint8_t> pending[2];
    while (!stop_) {
      pollfd ready[2] = {{toA_, POLLIN, 0}, {toB_, POLLIN, 0}};
      if (::poll(ready, 2, 50) <= 0) continue;
      for (int side = 0; side < 2; ++side) {
        if (!(ready[side].revents & (POLLIN | POLLHUP))) continue;
        uint8_t bytes[16384];
        ssize_t n = ::recv(ready[side].fd, bytes, sizeof(bytes), 0);
        if (n <= 0) {
          // One side closed: so does the other.
          ::shutdown(toA_, SHUT_RDWR);
          ::shutdown(toB_, SHUT_RDWR);
          return;
        }
        auto& buffer = pending[side];
        buffer.insert(buffer.end(), bytes, bytes + n);
        while (buffer.size() >= PacketHeader::kSize) {
          net::Buffer header = net::Buffer::FromBytes({buffer.data(), PacketHeader::kSize});
          header.ReadU32();
          header.ReadU32();
          Frame frame;
          frame.id = header.ReadU32();
          header.ReadU32();
          header.ReadU32();
          size_t size = PacketHeader::kSize + header.ReadU32();
          if (buffer.size() < size) break;
          frame.bytes.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
          buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
          hook_(*this, side == 0 ? kAToB : kBToA, std::move(frame));
        }
      }
    }
  }

  Hook hook_;
  int listener_ = -1;
  int toA_ = -1;
  int toB_ = -1;
  net::SocketAddress target_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class NamespaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    rig = NamespaceRig::Create(3, whyNot);
    if (!rig) GTEST_SKIP() << whyNot;
    a = rig->Start(1, {PeerProgram(), "host-a", NamespaceRig::MemberAddress(1), std::to_string(kPort)});
    b = rig->Start(2, {PeerProgram(), "host-b", NamespaceRig::MemberAddress(2), std::to_string(kPort)});
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->WaitForLine("listening "));
    ASSERT_TRUE(b->WaitForLine("listening "));
    ASSERT_NO_FATAL_FAILURE(AddDevice(*a, "0 1 host-b"));
    ASSERT_NO_FATAL_FAILURE(AddDevice(*b, "1 0 host-a"));
  }

  // A opens the tunnel to B at `address`, and both see the device connected.
  void Connect(const std::string& address, uint16_t port) {
    a->WriteLine("connect host-b " + address + " " + std::to_string(port));
    ASSERT_TRUE(a->WaitForLine("peer connected 1 host-b"));
    ASSERT_TRUE(b->WaitForLine("peer connected 0 host-a"));
  }

  std::unique_ptr<NamespaceRig> rig;
  std::unique_ptr<RigProcess> a;
  std::unique_ptr<RigProcess> b;
};

TEST_F(NamespaceTest, PeersInTwoNamespacesConnectTheDeviceAndExchangeData) {
  Connect(NamespaceRig::MemberAddress(2), kPort);
  EXPECT_TRUE(a->WaitForLine("established host-b initiated"));
  EXPECT_TRUE(b->WaitForLine("established host-a accepted"));
  a->WriteLine("send 1 from-a");
  EXPECT_TRUE(b->WaitForLine("device data 0 from-a"));
  b->WriteLine("send 0 from-b");
  EXPECT_TRUE(a->WaitForLine("device data 1 from-b"));
}

// 32 idle connections to B from a third address (the bridge's) hold only that address's
// few places: A's tunnel to B comes up, and comes up again after B lost it.
TEST_F(NamespaceTest, IdleConnectionsFromAThirdAddressLeaveAAndBReconnecting) {
  std::vector<int> idle;
  auto target = net::SocketAddress::FromText(NamespaceRig::MemberAddress(2), kPort);
  for (int i = 0; i < 32; ++i) {
    int fd = rig->BridgeSocket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&target.Get()), sizeof(sockaddr_in)), 0);
    idle.push_back(fd);
  }
  ASSERT_TRUE(b->WaitForLine("too many pending connections from it (0 more refused since)"));
  Connect(NamespaceRig::MemberAddress(2), kPort);
  b->WriteLine("disconnect host-a");
  ASSERT_TRUE(a->WaitForLine("peer disconnected 1 host-b"));
  // The second time round: lines read before count too.
  auto second = [](RigProcess& process, const std::string& text) {
    while (process.CountLines(text) < 2) {
      if (!process.ReadLine()) return false;
    }
    return true;
  };
  a->WriteLine("connect host-b " + NamespaceRig::MemberAddress(2) + " " + std::to_string(kPort));
  ASSERT_TRUE(second(*a, "peer connected 1 host-b"));
  ASSERT_TRUE(second(*b, "peer connected 0 host-a"));
  a->WriteLine("send 1 after-reconnect");
  EXPECT_TRUE(b->WaitForLine("device data 0 after-reconnect"));
  // One line for the refusals of that minute.
  EXPECT_EQ(b->CountLines("Refused connection from 10.231.0.254"), 1u);
  for (int fd : idle) ::close(fd);
}

// The relay corrupts the first device frame A sends once both sides are connected (the
// frames "first", then "second"): B refuses it with one error line and ends the tunnel,
// and handles neither.
TEST_F(NamespaceTest, ACorruptedFrameEndsTheTunnelWithOneLogLineAndIsNotHandled) {
  std::atomic<bool> armed{false};
  Relay relay(*rig, NamespaceRig::MemberAddress(2), [&](Relay& r, Relay::Direction direction, Relay::Frame frame) {
    if (direction == Relay::kAToB && armed.exchange(false) && frame.id == DeviceDataPacket::kId) {
      frame.bytes[PacketHeader::kSize] ^= 0x01;  // the first cipher block: the magic inside goes
    }
    r.Forward(direction, frame);
  });
  Connect(NamespaceRig::kBridgeAddress, kRelayPort);
  armed = true;
  a->WriteLine("send 1 first");
  a->WriteLine("send 1 second");
  ASSERT_TRUE(b->WaitForLine("terminated host-"));
  EXPECT_TRUE(b->WaitForLine("peer disconnected"));
  EXPECT_EQ(b->CountLines("log 1 Error -1: Invalid buffer."), 1u);
  EXPECT_EQ(b->CountLines("device data 0 "), 0u);
}

// Both directions of a tunnel share its keys, so a frame the relay sends back to A opens
// there: A's device drops it as one from its own channel, and the tunnel stays.
TEST_F(NamespaceTest, AFrameReflectedToItsSenderIsDroppedThere) {
  std::atomic<bool> armed{false};
  Relay relay(*rig, NamespaceRig::MemberAddress(2), [&](Relay& r, Relay::Direction direction, Relay::Frame frame) {
    if (direction == Relay::kAToB && armed.exchange(false) && frame.id == DeviceDataPacket::kId) {
      r.Forward(Relay::kBToA, frame);
      return;
    }
    r.Forward(direction, frame);
  });
  Connect(NamespaceRig::kBridgeAddress, kRelayPort);
  armed = true;
  a->WriteLine("send 1 first");
  ASSERT_TRUE(a->WaitForLine("Dropped DeviceDataPacket from channel 0"));
  a->WriteLine("send 1 second");
  EXPECT_TRUE(b->WaitForLine("device data 0 second"));
  EXPECT_EQ(a->CountLines("device data "), 0u);
  EXPECT_EQ(b->CountLines("device data 0 first"), 0u);
  EXPECT_EQ(a->CountLines("terminated"), 0u);
}

TEST_F(NamespaceTest, AFrameOfAnotherTunnelEndsTheTunnelItIsSentOn) {
  std::mutex mutex;
  std::vector<Relay::Frame> captured;
  Relay first(*rig, NamespaceRig::MemberAddress(2), [&](Relay& r, Relay::Direction direction, Relay::Frame frame) {
    if (direction == Relay::kAToB && frame.id == DeviceDataPacket::kId) {
      std::lock_guard lock(mutex);
      captured.push_back(frame);
    }
    r.Forward(direction, frame);
  });
  Relay* secondRelay = nullptr;
  Relay second(
      *rig, NamespaceRig::MemberAddress(2),
      [&](Relay& r, Relay::Direction direction, Relay::Frame frame) {
        secondRelay = &r;
        r.Forward(direction, frame);
      },
      kRelayPort + 1);
  Connect(NamespaceRig::kBridgeAddress, kRelayPort);
  a->WriteLine("send 1 first");
  ASSERT_TRUE(b->WaitForLine("device data 0 first"));
  // A third host, on channel 2, opens a tunnel of its own to B through the second relay.
  auto c = rig->Start(3, {PeerProgram(), "host-c", NamespaceRig::MemberAddress(3), std::to_string(kPort)});
  ASSERT_TRUE(c && c->WaitForLine("listening "));
  ASSERT_NO_FATAL_FAILURE(AddDevice(*c, "2 1 host-b"));
  c->WriteLine("connect host-b " + std::string(NamespaceRig::kBridgeAddress) + " " + std::to_string(kRelayPort + 1));
  ASSERT_TRUE(b->WaitForLine("established host-c accepted"));
  ASSERT_TRUE(c->WaitForLine("established host-b initiated"));
  // A's last device frame (its data "first"), sent again on C's tunnel.
  {
    std::lock_guard lock(mutex);
    ASSERT_FALSE(captured.empty());
    ASSERT_NE(secondRelay, nullptr);
    secondRelay->Forward(Relay::kAToB, captured.back());
  }
  ASSERT_TRUE(b->WaitForLine("terminated host-c"));
  EXPECT_EQ(b->CountLines("log 1 Error"), 1u);
  EXPECT_EQ(b->CountLines("device data 0 first"), 1u);
  // A's own tunnel carries on.
  a->WriteLine("send 1 still-here");
  EXPECT_TRUE(b->WaitForLine("device data 0 still-here"));
}

// An error packet whose record's root carries 1,800,000 attributes (9 MB) is refused on
// the device's worker with one line, before a record is built of it; the tunnel carries
// the next packet as before.
TEST_F(NamespaceTest, AnErrorRecordWideInAttributesIsRefusedAndTheTunnelCarriesOn) {
  Connect(NamespaceRig::MemberAddress(2), kPort);
  a->WriteLine("wide-error 1 1800000");
  a->WriteLine("send 1 after-the-wide-one");
  ASSERT_TRUE(b->WaitForLine("device data 0 after-the-wide-one")) << b->Transcript();
  EXPECT_EQ(b->CountLines("an element of the record carries more than 64 attributes"), 1u);
  EXPECT_EQ(b->CountLines("device error"), 0u);
  EXPECT_EQ(b->CountLines("terminated"), 0u);
}

TEST_F(NamespaceTest, ClientHelloRelabelledAsServerHelloEndsTheTunnel) {
  Relay relay(*rig, NamespaceRig::MemberAddress(2), [](Relay& r, Relay::Direction direction, Relay::Frame frame) {
    if (direction == Relay::kAToB && frame.id == ClientHelloPacket::kId) {
      // The id in the header: the third u32.
      frame.bytes[11] = static_cast<uint8_t>(ServerHelloPacket::kId);
      r.Forward(Relay::kBToA, frame);
      return;
    }
    r.Forward(direction, frame);
  });
  a->WriteLine("connect host-b " + std::string(NamespaceRig::kBridgeAddress) + " " + std::to_string(kRelayPort));
  ASSERT_TRUE(a->WaitForLine(kRefusalLogLine));
  EXPECT_EQ(a->CountLines("peer connected"), 0u);
  EXPECT_EQ(a->CountLines("established"), 0u);
  a->WriteLine("quit");
  a->Finish();
  EXPECT_EQ(a->CountLines(kRefusalLogLine), 1u);
}

}  // namespace
}  // namespace corvane::orsolo

namespace corvane::orsolo {
namespace {

class BroadcastNamespaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    rig = NamespaceRig::Create(3, whyNot);
    if (!rig) GTEST_SKIP() << whyNot;
    // A raw socket on the bridge sees every UDP datagram that reaches its address,
    // broadcasts included; opened before anything is sent.
    capture = rig->BridgeSocket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_UDP);
    ASSERT_GE(capture, 0);
    for (size_t member = 1; member <= 3; ++member) {
      auto peer = rig->Start(member, {PeerProgram(), "host-" + std::to_string(member), NamespaceRig::MemberAddress(member),
                                      std::to_string(kPort), "broadcast"});
      ASSERT_TRUE(peer);
      ASSERT_TRUE(peer->WaitForLine("listening "));
      ASSERT_NO_FATAL_FAILURE(AddDevice(*peer, std::to_string(member - 1)));
      peers.push_back(std::move(peer));
    }
  }
  void TearDown() override {
    if (capture >= 0) ::close(capture);
  }

  // The UDP payload of the next captured beacon.
  std::vector<uint8_t> CaptureBeacon() {
    timeval timeout{20, 0};
    ::setsockopt(capture, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    for (;;) {
      uint8_t bytes[65536];
      ssize_t n = ::recv(capture, bytes, sizeof(bytes), 0);
      if (n <= 0) return {};
      size_t ipHeader = static_cast<size_t>(bytes[0] & 0x0f) * 4;
      if (static_cast<size_t>(n) < ipHeader + sizeof(udphdr) + PacketHeader::kSize) continue;
      udphdr udp;
      std::memcpy(&udp, bytes + ipHeader, sizeof(udp));
      if (ntohs(udp.dest) != kBroadcastPort) continue;
      const uint8_t* payload = bytes + ipHeader + sizeof(udphdr);
      if (payload[11] != BeaconPacket::kId) continue;
      return std::vector<uint8_t>(payload, static_cast<const uint8_t*>(bytes) + n);
    }
  }
  void Broadcast(const std::vector<uint8_t>& datagram) {
    int fd = rig->BridgeSocket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    auto to = net::SocketAddress::FromText(NamespaceRig::BroadcastAddress(), kBroadcastPort);
    EXPECT_EQ(::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to.Get()),
                       sizeof(sockaddr_in)),
              static_cast<ssize_t>(datagram.size()));
    ::close(fd);
  }

  std::unique_ptr<NamespaceRig> rig;
  std::vector<std::unique_ptr<RigProcess>> peers;
  int capture = -1;
};

TEST_F(BroadcastNamespaceTest, ThreeHostsFindEachOtherAndRefuseACapturedBeaconSentAgain) {
  peers[0]->WriteLine("discover force");
  for (size_t i = 0; i < 3; ++i) {
    for (size_t j = 0; j < 3; ++j) {
      if (i == j) continue;
      EXPECT_TRUE(peers[i]->WaitForLine("peer connected " + std::to_string(j) + " host-" + std::to_string(j + 1)))
          << i << " " << j << ", what host " << i << " printed:\n" << peers[i]->Transcript();
    }
  }
  peers[0]->WriteLine("send 2 over-the-bridge");
  EXPECT_TRUE(peers[2]->WaitForLine("device data 0 over-the-bridge")) << peers[2]->Transcript();
  peers[2]->WriteLine("send 1 and-back");
  EXPECT_TRUE(peers[1]->WaitForLine("device data 2 and-back"));

  // A beacon of the first host's next try, captured on the bridge.
  peers[0]->WriteLine("discover");
  std::vector<uint8_t> beacon = CaptureBeacon();
  ASSERT_FALSE(beacon.empty());
  Broadcast(beacon);
  std::vector<uint8_t> relabelled = beacon;
  relabelled[11] = static_cast<uint8_t>(PingPacket::kId);
  Broadcast(relabelled);
  // The relabelled copy is the same datagram, so it was taken before too; the sender, for
  // which it is a ping on its own channel, drops it unseen.
  size_t refusers = 0;
  for (size_t i = 0; i < peers.size(); ++i) {
    auto& peer = peers[i];
    bool refusedAgain = peer->WaitForLine("that was taken before", corv::testing::patience()).has_value();
    bool refusedRelabelled = i == 0 || peer->WaitForLine("that was taken before", corv::testing::patience()).has_value();
    peer->WriteLine("enabled");
    EXPECT_TRUE(peer->WaitForLine("enabled 1"));
    if (refusedAgain && refusedRelabelled) ++refusers;
  }
  EXPECT_EQ(refusers, 3u);  // the sender hears its own beacon, too
}

}  // namespace
}  // namespace corvane::orsolo

namespace corvane::orsolo {
namespace {

// Reads the process's lines until one holds `text` (true), whatever the lines read before
// held; false once it ended or a wait's ceiling passed, however much else it says (a
// paired peer's heartbeats never stop).
bool WaitForNewLine(RigProcess& process, const std::string& text) {
  return process.WaitForLineSince(process.Lines().size(), text).has_value();
}

// Reads the process's lines until one holds `wanted` (true) or one holds `instead` (false);
// false too once a wait's ceiling passed.
bool WaitForEither(RigProcess& process, const std::string& wanted, const std::string& instead) {
  const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    std::optional<std::string> line = process.ReadLine(left);
    if (!line) return false;
    if (line->find(wanted) != std::string::npos) return true;
    if (line->find(instead) != std::string::npos) return false;
  }
}

// Four namespaces: A (channel 0) and B (channel 1) pair by broadcast discovery or directly;
// the third is an outsider without the device's keys, speaking from eight addresses of its
// own; the fourth is C (channel 2), a peer B has never met. The outsider replays pings of
// A's that a tap on B's link captured, and fills B's places for waiting connections; sends
// a hello of A's captured by a relay on the bridge again and again; or floods A's discovery
// port at full rate.
class ReplayNamespaceTest : public ::testing::Test {
 protected:
  static constexpr size_t kA = 1, kB = 2, kOutsider = 3, kC = 4;
  static constexpr size_t kAddresses = 8;
  static constexpr size_t kMarkers = 4;

  void SetUp() override {
    std::string whyNot;
    rig = NamespaceRig::Create(4, whyNot);
    if (!rig) GTEST_SKIP() << whyNot;
    // Addresses beyond the eight: a datagram from one of them, sent last, marks the end of a
    // batch (one each, as B reports a sender's refusals once a minute).
    for (size_t i = 1; i <= kAddresses + kMarkers; ++i) {
      ASSERT_TRUE(rig->AddMemberAddress(kOutsider, OutsiderAddress(i)));
    }
    tap = OpenTap("corv-v" + std::to_string(kB));
    ASSERT_GE(tap, 0) << std::strerror(errno);
    a = StartPeer(kA, "host-a", "0 1 host-b");
    b = StartPeer(kB, "host-b", "1 0 host-a");
    ASSERT_TRUE(a && b);
  }
  void TearDown() override {
    holder.reset();
    if (tap >= 0) ::close(tap);
  }

  static std::string OutsiderAddress(size_t i) { return "10.231.0." + std::to_string(10 + i); }

  // A socket of the outsider's (`type`: SOCK_STREAM or SOCK_DGRAM) from its address `i`,
  // connected to the member's port; -1 when it cannot be made.
  int OutsiderSocket(int type, size_t i, size_t member, uint16_t port) {
    const int fd = rig->MemberSocket(kOutsider, AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    auto from = net::SocketAddress::FromText(OutsiderAddress(i), 0);
    auto to = net::SocketAddress::FromText(NamespaceRig::MemberAddress(member), port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&from.Get()), sizeof(sockaddr_in)) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to.Get()), sizeof(sockaddr_in)) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  // Sends `hello` to B's port on a new connection from the outsider's address `i`: whether B
  // answered before it closed the connection; none when no connection was made.
  std::optional<bool> SendHello(size_t i, const std::vector<uint8_t>& hello) {
    const int fd = OutsiderSocket(SOCK_STREAM, i, kB, kPort);
    if (fd < 0) return std::nullopt;
    (void)!::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
    // B answers or closes the connection: a wait for whichever comes, up to a wait's ceiling.
    pollfd ready{fd, POLLIN, 0};
    uint8_t byte = 0;
    const int patience = static_cast<int>(corv::testing::patience().count());
    if (::poll(&ready, 1, patience) <= 0) {
      ADD_FAILURE() << "B neither answered a hello from " << OutsiderAddress(i) << " nor closed its connection";
      ::close(fd);
      return true;
    }
    const bool answered = ::recv(fd, &byte, 1, 0) > 0;
    ::close(fd);
    return answered;
  }

  // With `stateFolder`, the peer keeps its state there, as the agent does.
  std::unique_ptr<RigProcess> StartPeer(size_t member, const std::string& hostId, const std::string& device,
                                        const std::filesystem::path& stateFolder = {}) {
    std::vector<std::string> argv{PeerProgram(), hostId, NamespaceRig::MemberAddress(member), std::to_string(kPort),
                                  "broadcast"};
    if (!stateFolder.empty()) argv.insert(argv.end(), {"state", stateFolder.string()});
    auto peer = rig->Start(member, argv);
    if (!peer || !peer->WaitForLine("listening ")) return nullptr;
    AddDevice(*peer, device);
    return HasFatalFailure() ? nullptr : std::move(peer);
  }

  // A packet socket on the bridge's side of a member's link: it sees every frame that goes
  // to the member (frames a link sends reach only taps of every protocol).
  int OpenTap(const std::string& link) {
    int fd = rig->BridgeSocket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ALL));
    if (fd < 0) return -1;
    ifreq request{};
    std::strncpy(request.ifr_name, link.c_str(), IFNAMSIZ - 1);
    sockaddr_ll where{};
    where.sll_family = AF_PACKET;
    where.sll_protocol = htons(ETH_P_ALL);
    if (::ioctl(fd, SIOCGIFINDEX, &request) != 0 ||
        (where.sll_ifindex = request.ifr_ifindex,
         ::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof(where)) != 0)) {
      ::close(fd);
      return -1;
    }
    timeval timeout{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    return fd;
  }

  // The UDP payloads of the pings the member `sender` sent that the tap `fd` saw within a
  // second.
  std::vector<std::vector<uint8_t>> TappedPings(int fd, size_t sender) {
    std::vector<std::vector<uint8_t>> pings;
    for (;;) {
      uint8_t bytes[65536];
      ssize_t n = ::recv(fd, bytes, sizeof(bytes), 0);
      if (n <= 0) return pings;
      if (n < 20 || bytes[0] >> 4 != 4) continue;  // IPv4 only
      const size_t ipHeader = static_cast<size_t>(bytes[0] & 0x0f) * 4;
      if (bytes[9] != IPPROTO_UDP || static_cast<size_t>(n) < ipHeader + sizeof(udphdr) + PacketHeader::kSize) continue;
      in_addr from;
      std::memcpy(&from, bytes + 12, sizeof(from));
      udphdr udp;
      std::memcpy(&udp, bytes + ipHeader, sizeof(udp));
      const uint8_t* payload = bytes + ipHeader + sizeof(udphdr);
      if (from.s_addr != inet_addr(NamespaceRig::MemberAddress(sender).c_str()) || ntohs(udp.dest) != kBroadcastPort ||
          payload[11] != PingPacket::kId) {
        continue;
      }
      pings.emplace_back(payload, static_cast<const uint8_t*>(bytes) + n);
    }
  }

  // The ClientHellos the member `sender` sent to the peers' port that the tap `fd` holds now,
  // each whole in one segment.
  std::vector<std::vector<uint8_t>> TappedHellos(int fd, size_t sender) {
    std::vector<std::vector<uint8_t>> hellos;
    for (;;) {
      uint8_t bytes[65536];
      const ssize_t n = ::recv(fd, bytes, sizeof(bytes), MSG_DONTWAIT);
      if (n <= 0) return hellos;
      if (n < 20 || bytes[0] >> 4 != 4 || bytes[9] != IPPROTO_TCP) continue;
      const size_t ipHeader = static_cast<size_t>(bytes[0] & 0x0f) * 4;
      if (static_cast<size_t>(n) < ipHeader + 20) continue;
      in_addr from;
      std::memcpy(&from, bytes + 12, sizeof(from));
      const uint16_t port = static_cast<uint16_t>(bytes[ipHeader + 2] << 8 | bytes[ipHeader + 3]);
      const size_t start = ipHeader + static_cast<size_t>(bytes[ipHeader + 12] >> 4) * 4;
      if (from.s_addr != inet_addr(NamespaceRig::MemberAddress(sender).c_str()) || port != kPort ||
          static_cast<size_t>(n) < start + PacketHeader::kSize || bytes[start + 11] != ClientHelloPacket::kId) {
        continue;
      }
      net::Buffer header = net::Buffer::FromBytes({bytes + start + 20, 4});
      const size_t size = PacketHeader::kSize + header.ReadU32();
      if (static_cast<size_t>(n) - start < size) continue;
      hellos.emplace_back(bytes + start, bytes + start + size);
    }
  }

  // Sends `datagram` to a member's (B's) discovery port from the outsider's address `i`.
  void SendFrom(size_t i, const std::vector<uint8_t>& datagram, size_t member = kB) {
    int fd = rig->MemberSocket(kOutsider, AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    auto from = net::SocketAddress::FromText(OutsiderAddress(i), 0);
    auto to = net::SocketAddress::FromText(NamespaceRig::MemberAddress(member), kBroadcastPort);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&from.Get()), sizeof(sockaddr_in)), 0);
    EXPECT_EQ(::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to.Get()),
                       sizeof(sockaddr_in)),
              static_cast<ssize_t>(datagram.size()));
    ::close(fd);
  }

  // Address i sends ping i; then the batch's marker address sends ping 0 again, and once B
  // has refused that (taken by then from somewhere), B has handled the batch.
  void ReplayAll(RigProcess& receiver) {
    for (size_t i = 1; i <= kAddresses; ++i) SendFrom(i, pings[i - 1]);
    ASSERT_LT(batches_, kMarkers);
    const size_t marker = kAddresses + 1 + batches_++;
    SendFrom(marker, pings[0]);
    ASSERT_TRUE(receiver.WaitForLine("Refused a discovery datagram from " + OutsiderAddress(marker)))
        << receiver.Transcript();
  }

  // A and B end and start again, keeping their state in those folders as the agent does.
  void RestartKeepingState(const std::filesystem::path& stateOfA, const std::filesystem::path& stateOfB) {
    for (auto* peer : {&a, &b}) {
      (*peer)->WriteLine("quit");
      (*peer)->Finish();
    }
    a = StartPeer(kA, "host-a", "0 1 host-b", stateOfA);
    b = StartPeer(kB, "host-b", "1 0 host-a", stateOfB);
    ASSERT_TRUE(a && b);
  }

  // The last frame of kind `id` going `direction` as A connects to B through a relay on the
  // bridge, both sides connected once; empty when none came. The relay goes with the call.
  std::vector<uint8_t> CaptureThroughRelay(Relay::Direction direction, uint32_t id) {
    std::mutex mutex;
    std::vector<uint8_t> captured;
    Relay relay(*rig, NamespaceRig::MemberAddress(kB), [&](Relay& r, Relay::Direction going, Relay::Frame frame) {
      if (going == direction && frame.id == id) {
        std::lock_guard lock(mutex);
        captured = frame.bytes;
      }
      r.Forward(going, frame);
    });
    a->WriteLine("connect host-b " + std::string(NamespaceRig::kBridgeAddress) + " " + std::to_string(kRelayPort));
    EXPECT_TRUE(a->WaitForLine("peer connected 1 host-b")) << a->Transcript();
    EXPECT_TRUE(b->WaitForLine("peer connected 0 host-a")) << b->Transcript();
    std::lock_guard lock(mutex);
    return captured;
  }

  // Pings B took from the outsider's addresses.
  static size_t TakenFromOutsider(const RigProcess& receiver) {
    size_t taken = 0;
    for (size_t i = 1; i <= kAddresses; ++i) {
      taken += receiver.CountLines("Received PingPacket: (45122, 439041101, 0), hostId: host-a, from: " +
                                   OutsiderAddress(i) + ":");
    }
    return taken;
  }

  // Listens at the outsider's address `i` on the peers' port and answers each connection,
  // once it has said something, with `hello` (a ServerHello captured on the bridge).
  class HelloAnswerer {
   public:
    HelloAnswerer(ReplayNamespaceTest& test, size_t i, std::vector<uint8_t> hello) : hello_(std::move(hello)) {
      listener_ = test.rig->MemberSocket(kOutsider, AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      int on = 1;
      ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
      auto local = net::SocketAddress::FromText(OutsiderAddress(i), kPort);
      listening_ = listener_ >= 0 &&
                   ::bind(listener_, reinterpret_cast<const sockaddr*>(&local.Get()), sizeof(sockaddr_in)) == 0 &&
                   ::listen(listener_, 8) == 0;
      thread_ = std::thread([this] { Run(); });
    }
    ~HelloAnswerer() {
      stop_ = true;
      thread_.join();
      for (int fd : connections_) ::close(fd);
      if (listener_ >= 0) ::close(listener_);
    }
    bool Listening() const { return listening_; }
    size_t Connections() const { return accepted_; }

   private:
    void Run() {
      std::vector<bool> answered;
      while (!stop_ && listening_) {
        std::vector<pollfd> ready{{listener_, POLLIN, 0}};
        for (int fd : connections_) ready.push_back({fd, POLLIN, 0});
        if (::poll(ready.data(), ready.size(), 50) <= 0) continue;
        for (size_t k = 1; k < ready.size(); ++k) {
          if (!(ready[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
          uint8_t bytes[4096];
          if (::recv(ready[k].fd, bytes, sizeof(bytes), 0) <= 0) {
            ::shutdown(ready[k].fd, SHUT_RDWR);
          } else if (!answered[k - 1]) {
            answered[k - 1] = true;
            (void)!::send(ready[k].fd, hello_.data(), hello_.size(), MSG_NOSIGNAL);
          }
        }
        if (ready[0].revents & POLLIN) {
          const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
          if (fd >= 0) {
            connections_.push_back(fd);
            answered.push_back(false);
            ++accepted_;
          }
        }
      }
    }

    const std::vector<uint8_t> hello_;
    int listener_ = -1;
    bool listening_ = false;
    std::vector<int> connections_;
    std::atomic<size_t> accepted_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
  };

  // The outsider sends one datagram to a member's discovery port from its first `senders`
  // addresses, as fast as the kernel takes them (a batch of copies a call), until stopped
  // or `length` has passed.
  class Flood {
   public:
    Flood(ReplayNamespaceTest& test, size_t member, std::vector<uint8_t> datagram, size_t senders,
          std::chrono::steady_clock::duration length)
        : datagram_(std::move(datagram)), end_(std::chrono::steady_clock::now() + length), running_(senders) {
      for (size_t i = 1; i <= senders; ++i) {
        senders_.emplace_back([this, fd = test.OutsiderSocket(SOCK_DGRAM, i, member, kBroadcastPort)] { Send(fd); });
      }
    }
    ~Flood() { Stop(); }
    void Stop() {
      stop_ = true;
      for (auto& sender : senders_) {
        if (sender.joinable()) sender.join();
      }
    }
    // Until every sender has ended.
    bool Running() const { return running_ > 0; }
    size_t Sent() const { return sent_; }

   private:
    void Send(int fd) {
      if (fd >= 0) {
        constexpr size_t kBatch = 256;
        iovec bytes{const_cast<uint8_t*>(datagram_.data()), datagram_.size()};
        std::vector<mmsghdr> batch(kBatch);
        for (auto& message : batch) {
          message.msg_hdr.msg_iov = &bytes;
          message.msg_hdr.msg_iovlen = 1;
        }
        size_t count = 0;
        while (!stop_ && std::chrono::steady_clock::now() < end_) {
          const int taken = ::sendmmsg(fd, batch.data(), kBatch, 0);
          if (taken > 0) count += static_cast<size_t>(taken);
        }
        sent_ += count;
        ::close(fd);
      }
      --running_;
    }

    const std::vector<uint8_t> datagram_;
    const std::chrono::steady_clock::time_point end_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> running_;
    std::atomic<size_t> sent_{0};
    std::vector<std::thread> senders_;
  };

  // A datagram framed under the keys of a device nobody here has: each costs the receiver
  // a try of every device's keys.
  static std::vector<uint8_t> FramedUnderOtherKeys() {
    auto otherKeys = DeviceKeySet::Create(testing::kModelId, testing::kUnitId, testing::kRandom, "another password");
    const net::Buffer frame = PingPacket(DeviceTriple{testing::kModelId, testing::kUnitId, 1}, "flooder", true, 0, 0, 0)
                                  .Serialize(*otherKeys);
    return std::vector<uint8_t>(frame.Readable().begin(), frame.Readable().end());
  }

  // Keeps four waiting connections to B from each of the outsider's addresses, two silent
  // and two with a hello's header, reopening each one B closes.
  class ConnectionHolder {
   public:
    explicit ConnectionHolder(ReplayNamespaceTest& test) : test_(test) {
      for (size_t i = 1; i <= kAddresses; ++i) {
        for (size_t k = 0; k < ConnectionMgr::kMaxPendingPerSource; ++k) slots_.push_back({i, k % 2 == 1, -1});
      }
      for (auto& slot : slots_) Open(slot);
      thread_ = std::thread([this] { Run(); });
    }
    ~ConnectionHolder() {
      stop_ = true;
      thread_.join();
      for (auto& slot : slots_) {
        if (slot.fd >= 0) ::close(slot.fd);
      }
    }
    size_t Reopened() const { return reopened_; }

   private:
    struct Slot {
      size_t address;
      bool helloHeader;
      int fd;
    };
    void Open(Slot& slot) {
      slot.fd = test_.rig->MemberSocket(kOutsider, AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (slot.fd < 0) return;
      auto from = net::SocketAddress::FromText(OutsiderAddress(slot.address), 0);
      auto to = net::SocketAddress::FromText(NamespaceRig::MemberAddress(kB), kPort);
      if (::bind(slot.fd, reinterpret_cast<const sockaddr*>(&from.Get()), sizeof(sockaddr_in)) != 0 ||
          ::connect(slot.fd, reinterpret_cast<const sockaddr*>(&to.Get()), sizeof(sockaddr_in)) != 0) {
        ::close(slot.fd);
        slot.fd = -1;
        return;
      }
      if (slot.helloHeader) {
        const std::vector<uint8_t> header = testing::HelloHeader();
        (void)!::send(slot.fd, header.data(), header.size(), MSG_NOSIGNAL);
      }
    }
    void Run() {
      while (!stop_) {
        std::vector<pollfd> ready;
        for (const auto& slot : slots_) ready.push_back({slot.fd, POLLIN | POLLRDHUP, 0});
        ::poll(ready.data(), ready.size(), 50);
        for (size_t s = 0; s < slots_.size() && !stop_; ++s) {
          Slot& slot = slots_[s];
          if (slot.fd >= 0 && !(ready[s].revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))) continue;
          if (slot.fd >= 0) ::close(slot.fd);
          Open(slot);
          ++reopened_;
        }
      }
    }

    ReplayNamespaceTest& test_;
    std::vector<Slot> slots_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> reopened_{0};
    std::thread thread_;
  };

  std::unique_ptr<NamespaceRig> rig;
  int tap = -1;
  std::unique_ptr<RigProcess> a;
  std::unique_ptr<RigProcess> b;
  std::vector<std::vector<uint8_t>> pings;
  std::unique_ptr<ConnectionHolder> holder;
  size_t batches_ = 0;
};

TEST_F(ReplayNamespaceTest, ReplayedPingsAndHeldConnectionsKeepNeitherThePairedPeerNorANewOneOut) {
  // A and B find each other; A's tries go on until the tap has eight different pings of
  // A's (a ping carries its sending second).
  a->WriteLine("discover force");
  ASSERT_TRUE(a->WaitForLine("peer connected 1 host-b")) << a->Transcript();
  ASSERT_TRUE(b->WaitForLine("peer connected 0 host-a")) << b->Transcript();
  for (size_t tries = 0; pings.size() < kAddresses; ++tries) {
    ASSERT_LT(tries, 100u) << "the tap saw " << pings.size() << " different pings";
    a->WriteLine("discover force");
    for (auto& ping : TappedPings(tap, kA)) {
      if (std::find(pings.begin(), pings.end(), ping) == pings.end() && pings.size() < kAddresses) pings.push_back(ping);
    }
  }

  // Exact copies within the guard's hour: all dropped.
  ReplayAll(*b);
  for (size_t i = 1; i <= kAddresses; ++i) {
    EXPECT_EQ(b->CountLines("Refused a discovery datagram from " + OutsiderAddress(i) + " that was taken before."), 1u);
  }
  // Copies extended by one block, some of which decrypt: none is a ping.
  std::mt19937 random(115);
  std::uniform_int_distribution<int> byte(0, 255);
  for (size_t i = 1; i <= kAddresses; ++i) {
    for (int copy = 0; copy < 64; ++copy) {
      std::vector<uint8_t> extended = pings[i - 1];
      for (int k = 0; k < 16; ++k) extended.push_back(static_cast<uint8_t>(byte(random)));
      const auto payloadSize = static_cast<uint32_t>(extended.size() - PacketHeader::kSize);
      for (int k = 0; k < 4; ++k) extended[20 + k] = static_cast<uint8_t>(payloadSize >> (24 - 8 * k));
      SendFrom(i, extended);
    }
    ASSERT_TRUE(b->WaitForLine("UDP packet not handled, from: " + OutsiderAddress(i) + ":"));
  }
  ReplayAll(*b);
  EXPECT_EQ(TakenFromOutsider(*b), 0u);

  // An hour later on B's clock its guard has forgotten them, but none is newer than A's
  // pings taken before: still none is taken.
  b->WriteLine("clock 3601");
  ASSERT_TRUE(b->WaitForLine("clock moved"));
  ReplayAll(*b);
  EXPECT_EQ(TakenFromOutsider(*b), 0u);
  EXPECT_GE(b->CountLines("PingPacket of host host-a sent at "), kAddresses);

  // After B's restart with nothing kept (this program keeps no state), each is taken once
  // more, and gives its sender no standing.
  b->WriteLine("quit");
  b->Finish();
  b = StartPeer(kB, "host-b", "1 0 host-a");
  ASSERT_TRUE(b);
  ReplayAll(*b);
  EXPECT_EQ(TakenFromOutsider(*b), kAddresses);

  // The outsider holds every place for waiting connections, and a fifth from any of its
  // addresses is refused: B has taken four from each.
  holder = std::make_unique<ConnectionHolder>(*this);
  for (size_t i = 1; i <= kAddresses; ++i) {
    int fifth = rig->MemberSocket(kOutsider, AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fifth, 0);
    auto from = net::SocketAddress::FromText(OutsiderAddress(i), 0);
    auto to = net::SocketAddress::FromText(NamespaceRig::MemberAddress(kB), kPort);
    ASSERT_EQ(::bind(fifth, reinterpret_cast<const sockaddr*>(&from.Get()), sizeof(sockaddr_in)), 0);
    ASSERT_EQ(::connect(fifth, reinterpret_cast<const sockaddr*>(&to.Get()), sizeof(sockaddr_in)), 0);
    EXPECT_TRUE(b->WaitForLine("Refused connection from " + OutsiderAddress(i) + ": too many pending connections from it"))
        << b->Transcript();
    ::close(fifth);
  }

  // The paired peer reconnects, and a peer B never met pairs for the first time.
  a->WriteLine("connect host-b " + NamespaceRig::MemberAddress(kB) + " " + std::to_string(kPort));
  EXPECT_TRUE(b->WaitForLine("peer connected 0 host-a")) << b->Transcript();
  auto c = StartPeer(kC, "host-c", "2 1 host-b");
  ASSERT_TRUE(c);
  c->WriteLine("connect host-b " + NamespaceRig::MemberAddress(kB) + " " + std::to_string(kPort));
  EXPECT_TRUE(c->WaitForLine("established host-b initiated")) << c->Transcript();
  EXPECT_TRUE(b->WaitForLine("established host-c accepted")) << b->Transcript();
  EXPECT_GT(holder->Reopened(), 0u);  // B gave places of the outsider's up
}


// A folder of the test's own for a peer's kept state, gone with it.
class StateFolder {
 public:
  StateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orsolo-peer-state-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~StateFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A and B keep their state as the agent does. The outsider has B's pings to A, from a tap on
// A's link, and B's ServerHello, from a relay on the bridge, and answers at its own address
// on the peers' port with that hello. While B is down (and A's guard has forgotten the
// pings), as B comes back, and as A restarts with B up, the outsider sends the pings to A
// from that address: A connects to it only where it was told to and while a discovery pass
// of its own asks for answers, and its tunnel to the real B comes up each time. Each
// connection A opens to the outsider is answered with B's hello, which A refuses: nothing
// is promoted.
TEST_F(ReplayNamespaceTest, ARestartBesideAReplayerOfPingsAndAServerHelloBringsUpTheTunnelToTheRealPeer) {
  constexpr size_t kReplayer = 1;
  StateFolder stateOfA, stateOfB;
  ASSERT_FALSE(stateOfA.Path().empty() || stateOfB.Path().empty()) << std::strerror(errno);
  const int tapOfA = OpenTap("corv-v" + std::to_string(kA));
  ASSERT_GE(tapOfA, 0) << std::strerror(errno);
  ASSERT_NO_FATAL_FAILURE(RestartKeepingState(stateOfA.Path(), stateOfB.Path()));

  std::mutex mutex;
  std::vector<uint8_t> serverHello;
  {
    Relay relay(*rig, NamespaceRig::MemberAddress(kB), [&](Relay& r, Relay::Direction direction, Relay::Frame frame) {
      if (direction == Relay::kBToA && frame.id == ServerHelloPacket::kId) {
        std::lock_guard lock(mutex);
        serverHello = frame.bytes;
      }
      r.Forward(direction, frame);
    });
    a->WriteLine("connect host-b " + std::string(NamespaceRig::kBridgeAddress) + " " + std::to_string(kRelayPort));
    ASSERT_TRUE(a->WaitForLine("peer connected 1 host-b")) << a->Transcript();
    // B's pings to A, which A takes.
    for (size_t tries = 0; pings.empty(); ++tries) {
      ASSERT_LT(tries, 100u) << "the tap saw no ping of B's";
      a->WriteLine("discover force");
      pings = TappedPings(tapOfA, kB);
    }
    a->WriteLine("disconnect host-b");
    ASSERT_TRUE(a->WaitForLine("peer disconnected 1 host-b")) << a->Transcript();
  }
  ::close(tapOfA);
  {
    std::lock_guard lock(mutex);
    ASSERT_FALSE(serverHello.empty());
  }
  HelloAnswerer answerer(*this, kReplayer, serverHello);
  ASSERT_TRUE(answerer.Listening()) << std::strerror(errno);
  // Sends the pings to A from the outsider's address; true once A has said it refused one.
  auto replayPings = [&](const std::string& refusal) {
    for (const auto& ping : pings) SendFrom(kReplayer, ping, kA);
    return WaitForNewLine(*a, refusal);
  };
  const std::string notNewer = "PingPacket of host host-b sent at ";
  const std::string promotedToReplayer =
      "Promoted pending connection, peer: host-b (" + OutsiderAddress(kReplayer) + ":";
  // The tries an ended A made at the outsider's address because a replayed ping came while
  // one of its passes ran (the pass the test forces, or one still running from before); the
  // outsider may have been connected by fewer, as a try made last may have been on its way.
  auto passTriesAtReplayer = [&](const RigProcess& peer) {
    const std::string to = "to: " + OutsiderAddress(kReplayer) + ":";
    return static_cast<size_t>(std::count_if(peer.Lines().begin(), peer.Lines().end(), [&](const std::string& line) {
      return line.find("answered this host's discovery") != std::string::npos && line.find(to) != std::string::npos;
    }));
  };
  // Both try, as the agents do after a restart and after losing the peer, the pings sent
  // again before each try, until A's tunnel to B is up.
  auto pairBesideTheReplayer = [&] {
    for (size_t tries = 0; tries < 30; ++tries) {
      for (const auto& ping : pings) SendFrom(kReplayer, ping, kA);
      b->WriteLine("discover force");
      a->WriteLine("discover force");
      if (WaitForEither(*a, "peer connected 1 host-b", "discovery ended")) return true;
      b->Drain();
    }
    return false;
  };

  // B is down, and an hour has passed on A's clock: its guard has forgotten the pings.
  b->WriteLine("quit");
  b->Finish();
  a->WriteLine("clock 3601");
  ASSERT_TRUE(a->WaitForLine("clock moved"));
  EXPECT_TRUE(replayPings(notNewer)) << a->Transcript();
  a->WriteLine("connect host-b " + OutsiderAddress(kReplayer) + " " + std::to_string(kPort));
  EXPECT_TRUE(
      a->WaitForLine("Refused a ServerHelloPacket from " + OutsiderAddress(kReplayer) + ": a copy of one seen before."))
      << a->Transcript();
  EXPECT_GE(answerer.Connections(), 1u);

  // B comes back.
  b = StartPeer(kB, "host-b", "1 0 host-a", stateOfB.Path());
  ASSERT_TRUE(b);
  EXPECT_TRUE(pairBesideTheReplayer()) << a->Transcript();
  EXPECT_TRUE(b->WaitForLine("peer connected 0 host-a")) << b->Transcript();

  // A restarts with B up.
  a->WriteLine("quit");
  a->Finish();
  EXPECT_EQ(a->CountLines(promotedToReplayer), 0u) << a->Transcript();
  EXPECT_EQ(a->CountLines("Promoted pending connection, peer: host-b (" + NamespaceRig::MemberAddress(kB) + ":"), 1u);
  const size_t triesOfTheFirstA = passTriesAtReplayer(*a);
  a = StartPeer(kA, "host-a", "0 1 host-b", stateOfA.Path());
  ASSERT_TRUE(a);
  EXPECT_TRUE(replayPings(notNewer)) << a->Transcript();
  EXPECT_TRUE(pairBesideTheReplayer()) << a->Transcript();
  EXPECT_EQ(a->CountLines(promotedToReplayer), 0u) << a->Transcript();
  EXPECT_EQ(a->CountLines("Promoted pending connection, peer: host-b (" + NamespaceRig::MemberAddress(kB) + ":"), 1u);
  a->WriteLine("send 1 to-the-real-b");
  EXPECT_TRUE(b->WaitForLine("device data 0 to-the-real-b")) << b->Transcript();
  a->WriteLine("quit");
  a->Finish();
  EXPECT_EQ(a->CountLines(promotedToReplayer), 0u) << a->Transcript();
  EXPECT_LE(answerer.Connections(), 1u + triesOfTheFirstA + passTriesAtReplayer(*a))
      << "a replayed ping opened a connection to the outsider outside A's passes\n"
      << a->Transcript();
}

// The hello A sent B through a relay on the bridge, sent again by the outsider on new
// connections from eight addresses, over and over: B answers none of them, and C, whose
// hello comes in the middle of it, pairs with B the first time.
TEST_F(ReplayNamespaceTest, AHelloReplayedFromEightAddressesLeavesANewPeersFirstPairingOpen) {
  std::mutex mutex;
  const std::vector<uint8_t> hello = CaptureThroughRelay(Relay::kAToB, ClientHelloPacket::kId);
  ASSERT_FALSE(hello.empty());

  // Each replayer: connect, send the hello, read until B closes (or answers), again.
  std::atomic<bool> stop{false};
  std::atomic<size_t> rounds{0}, answered{0};
  std::condition_variable roundDone;
  auto replay = [&](size_t address) {
    while (!stop) {
      const std::optional<bool> answer = SendHello(address, hello);
      if (!answer) continue;
      if (*answer) ++answered;
      {
        std::lock_guard lock(mutex);
        ++rounds;
      }
      roundDone.notify_all();
    }
  };
  std::vector<std::thread> replayers;
  for (size_t i = 1; i <= kAddresses; ++i) replayers.emplace_back(replay, i);
  // Beyond what the strangers' budget held: without the memory of hellos, it is spent.
  {
    std::unique_lock lock(mutex);
    roundDone.wait_for(lock, corv::testing::patience(),
                       [&] { return rounds >= 4 * HandshakeBudget::kTotalCapacity; });
  }
  auto c = StartPeer(kC, "host-c", "2 1 host-b");
  ASSERT_TRUE(c);
  c->WriteLine("connect host-b " + NamespaceRig::MemberAddress(kB) + " " + std::to_string(kPort));
  const bool paired = WaitForEither(*c, "established host-b initiated", "Stream disconnect");
  stop = true;
  for (auto& replayer : replayers) replayer.join();
  EXPECT_TRUE(paired) << c->Transcript();
  if (paired) {
    EXPECT_TRUE(b->WaitForLine("established host-c accepted")) << b->Transcript();
  }
  EXPECT_GE(rounds.load(), 4 * HandshakeBudget::kTotalCapacity);
  EXPECT_EQ(answered.load(), 0u);
  EXPECT_GE(b->CountLines("a copy of one seen before"), 1u);
  EXPECT_EQ(b->CountLines("too many handshakes"), 0u);
}

// 22 hellos of A's, captured by a tap on B's link as A connected to B 22 times, each
// sent again once a round from the outsider's addresses: the rounds 26 s apart on B's
// clock (past the time a handshake may take), then an hour later, then after B's restart
// with what it kept. B answers none, spends none of the strangers' budget on them, and C,
// whom B never met, pairs the first time.
TEST_F(ReplayNamespaceTest, CapturedHellosRotatedPastTheHandshakeTimeLeaveANewPeersFirstPairingOpen) {
  constexpr size_t kHellos = 22;
  StateFolder stateOfB;
  ASSERT_FALSE(stateOfB.Path().empty()) << std::strerror(errno);
  b->WriteLine("quit");
  b->Finish();
  b = StartPeer(kB, "host-b", "1 0 host-a", stateOfB.Path());
  ASSERT_TRUE(b);

  // A connects to B and ends the tunnel again, until the tap on B's link has seen 22 of A's
  // hellos (read after each tunnel, before the tap's buffer fills). B's clock moves on as far
  // as A's address needs to get a handshake back each time.
  std::vector<std::vector<uint8_t>> hellos;
  for (size_t tries = 0; hellos.size() < kHellos; ++tries) {
    ASSERT_LT(tries, 3 * kHellos) << "the tap saw " << hellos.size() << " hellos of A's";
    b->WriteLine("clock " + std::to_string(HandshakeBudget::kRefillSeconds));
    ASSERT_TRUE(WaitForNewLine(*b, "clock moved"));
    a->WriteLine("connect host-b " + NamespaceRig::MemberAddress(kB) + " " + std::to_string(kPort));
    ASSERT_TRUE(WaitForNewLine(*a, "established host-b initiated")) << a->Transcript();
    a->WriteLine("disconnect host-b");
    ASSERT_TRUE(WaitForNewLine(*a, "terminated host-b")) << a->Transcript();
    ASSERT_TRUE(WaitForNewLine(*b, "terminated host-a")) << b->Transcript();
    for (auto& hello : TappedHellos(tap, kA)) {
      if (std::find(hellos.begin(), hellos.end(), hello) == hellos.end()) hellos.push_back(std::move(hello));
    }
  }

  const struct {
    const char* name;
    int64_t clock;  // seconds B's clock moves on before the round; 0: B restarts
  } rounds[] = {{"26 s later", 26}, {"26 s after that", 26}, {"an hour later", 3600}, {"after B's restart", 0}};
  size_t answered = 0;
  size_t sent = 0;
  // The lines of B's that said a hello was refused for the budget, in every process of B's.
  size_t overBudget = 0;
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.name);
    if (round.clock > 0) {
      b->WriteLine("clock " + std::to_string(round.clock));
      ASSERT_TRUE(WaitForNewLine(*b, "clock moved"));
    } else {
      b->WriteLine("quit");
      b->Finish();
      overBudget += b->CountLines("too many handshakes");
      b = StartPeer(kB, "host-b", "1 0 host-a", stateOfB.Path());
      ASSERT_TRUE(b);
    }
    for (size_t k = 0; k < hellos.size(); ++k) {
      const std::optional<bool> answer = SendHello(1 + k % kAddresses, hellos[k]);
      ASSERT_TRUE(answer.has_value()) << std::strerror(errno);
      if (*answer) ++answered;
      ++sent;
    }
    b->Drain();
  }
  EXPECT_EQ(sent, kHellos * std::size(rounds));
  EXPECT_EQ(answered, 0u);

  auto c = StartPeer(kC, "host-c", "2 1 host-b");
  ASSERT_TRUE(c);
  c->WriteLine("connect host-b " + NamespaceRig::MemberAddress(kB) + " " + std::to_string(kPort));
  EXPECT_TRUE(WaitForEither(*c, "established host-b initiated", "Stream disconnect")) << c->Transcript();
  EXPECT_TRUE(b->WaitForLine("established host-c accepted")) << b->Transcript();
  EXPECT_EQ(overBudget + b->CountLines("too many handshakes"), 0u);
}

// The outsider floods A's discovery port from four addresses at full rate for ten seconds
// with datagrams framed under another device's keys. Meanwhile the tunnel to B carries
// B's packets to A as they come, and nothing ends it; once the flood is over, A's memory is
// within a few megabytes of where it was.
TEST_F(ReplayNamespaceTest, AFullRateFloodLeavesThePairedTunnelUpAndTheMemoryWhereItWas) {
  constexpr size_t kSenders = 4;
  constexpr size_t kOtherDevices = 8;
  constexpr auto kFlood = std::chrono::seconds(10);
  constexpr size_t kMemoryBoundKb = 16 * 1024;
  // Devices of A's own beside the shared one: each datagram costs A's worker a try of every
  // device's keys, so that it falls behind what the socket delivers.
  a->WriteLine("other-devices " + std::to_string(kOtherDevices));
  ASSERT_TRUE(a->WaitForLine("devices added"));
  a->WriteLine("connect host-b " + NamespaceRig::MemberAddress(kB) + " " + std::to_string(kPort));
  ASSERT_TRUE(a->WaitForLine("peer connected 1 host-b")) << a->Transcript();
  ASSERT_TRUE(b->WaitForLine("peer connected 0 host-a")) << b->Transcript();
  // A's resident memory, in kB.
  auto memory = [&](const std::string& label) {
    a->WriteLine("memory " + label);
    std::optional<std::string> line = a->WaitForLine("memory " + label + " ");
    return line ? std::stoul(line->substr(line->rfind(' ') + 1)) : 0ul;
  };
  const size_t before = memory("before");
  ASSERT_GT(before, 0u);

  Flood flood(*this, kA, FramedUnderOtherKeys(), kSenders, kFlood);
  // B's packets reach A while the flood lasts (the last one sent may come after its end).
  size_t duringTheFlood = 0;
  for (size_t round = 0; flood.Running(); ++round) {
    const std::string text = "while-flooded-" + std::to_string(round);
    b->WriteLine("send 0 " + text);
    if (!a->WaitForLine("device data 1 " + text)) break;
    if (flood.Running()) ++duringTheFlood;
    b->Drain();  // B writes lines for each packet it sends
  }
  flood.Stop();
  EXPECT_GT(duringTheFlood, 0u) << "B's packets waited for the flood's end";

  // The tunnel is the one from before, both ways.
  a->WriteLine("send 1 after-the-flood");
  EXPECT_TRUE(b->WaitForLine("device data 0 after-the-flood")) << b->Transcript();
  b->WriteLine("send 0 back-after-the-flood");
  EXPECT_TRUE(a->WaitForLine("device data 1 back-after-the-flood"));
  for (RigProcess* peer : {a.get(), b.get()}) {
    EXPECT_EQ(peer->CountLines("established"), 1u);
    EXPECT_EQ(peer->CountLines("terminated"), 0u);
    EXPECT_EQ(peer->CountLines("peer disconnected"), 0u);
  }
  EXPECT_LE(a->CountLines("Broadcast discovery dropped "), 1u);
  const size_t after = memory("after");
  std::cout << "flood: " << flood.Sent() << " datagrams sent, " << duringTheFlood
            << " packets of B's taken during it; A's memory " << before << " kB before, " << after << " kB after\n";
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps what the flood's datagrams freed in its quarantine; the normal
  // build holds A's memory to the bound.
  (void)kMemoryBoundKb;
#else
  EXPECT_LT(after, before + kMemoryBoundKb);
#endif
}

// A peer restarted while the outsider floods its discovery port from four addresses at
// full rate (A with datagrams framed under another device's keys, then B with garbage in
// a frame), both keeping their state as the agent does. The datagrams of the other peer
// come from the address the restarted one met it at before, which it kept: they wait in a
// share of their own, and the pair comes up again while the flood goes on (which, left to
// run, lasts a wait's ceiling).
TEST_F(ReplayNamespaceTest, APeerRestartedDuringAFloodFromOtherAddressesPairsAgain) {
  constexpr size_t kSenders = 4;
  constexpr size_t kOtherDevices = 32;
  StateFolder stateOfA, stateOfB;
  ASSERT_FALSE(stateOfA.Path().empty() || stateOfB.Path().empty()) << std::strerror(errno);
  const struct Peer {
    size_t member;
    const char* hostId;
    const char* device;
    const char* connected;  // what it prints once paired
    const std::filesystem::path& state;
  } peerA{kA, "host-a", "0 1 host-b", "peer connected 1 host-b", stateOfA.Path()},
      peerB{kB, "host-b", "1 0 host-a", "peer connected 0 host-a", stateOfB.Path()};
  // Started again, keeping their state, with devices of their own beside the shared one:
  // each datagram costs the worker a try of every device's keys, so that it falls behind
  // what the socket delivers.
  auto start = [&](const Peer& peer) {
    auto started = StartPeer(peer.member, peer.hostId, peer.device, peer.state);
    if (!started) return started;
    started->WriteLine("other-devices " + std::to_string(kOtherDevices));
    return started->WaitForLine("devices added") ? std::move(started) : nullptr;
  };
  for (auto* peer : {&a, &b}) {
    (*peer)->WriteLine("quit");
    (*peer)->Finish();
  }
  a = start(peerA);
  b = start(peerB);
  ASSERT_TRUE(a && b);
  a->WriteLine("connect host-b " + NamespaceRig::MemberAddress(kB) + " " + std::to_string(kPort));
  ASSERT_TRUE(a->WaitForLine(peerA.connected)) << a->Transcript();
  ASSERT_TRUE(b->WaitForLine(peerB.connected)) << b->Transcript();

  // Garbage in a frame's header: the payload of a frame scrambled.
  std::mt19937 random(59866);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint8_t> garbage = FramedUnderOtherKeys();
  for (size_t i = PacketHeader::kSize; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(byte(random));
  const struct {
    const char* name;
    const Peer& restarted;
    std::unique_ptr<RigProcess>& process;
    const Peer& otherPeer;
    std::unique_ptr<RigProcess>& other;
    std::vector<uint8_t> datagram;
  } cases[] = {
      {"A during a framed flood", peerA, a, peerB, b, FramedUnderOtherKeys()},
      {"B during a flood of framed garbage", peerB, b, peerA, a, garbage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends at the latest after a wait's ceiling: long after the pair would have come up.
    Flood flood(*this, c.restarted.member, c.datagram, kSenders, corv::testing::patience());
    c.other->Drain();
    const size_t otherSaidBefore = c.other->Lines().size();
    c.process->WriteLine("quit");
    c.process->Finish();
    c.process = start(c.restarted);
    ASSERT_TRUE(c.process) << "the restarted peer did not come up";
    // Each side tries as the agent does after a restart and after losing its peer.
    bool paired = false;
    while (!paired && flood.Running()) {
      c.other->WriteLine("discover force");
      c.process->WriteLine("discover force");
      paired = WaitForEither(*c.process, c.restarted.connected, "discovery ended");
      c.other->Drain();
    }
    const bool flooding = flood.Running();
    flood.Stop();
    EXPECT_TRUE(paired && flooding) << c.process->Transcript();
    EXPECT_GE(c.process->CountLines("Broadcast discovery dropped "), 1u) << "the flood filled no backlog";
    std::cout << c.name << ": " << flood.Sent() << " datagrams sent\n";
    if (!paired) continue;
    // The two sides say they are connected one after the other; each can send once it has.
    ASSERT_TRUE(c.other->WaitForLineSince(otherSaidBefore, c.otherPeer.connected)) << c.other->Transcript();
    a->WriteLine("send 1 after-the-restart");
    EXPECT_TRUE(WaitForNewLine(*b, "device data 0 after-the-restart")) << b->Transcript();
    b->WriteLine("send 0 back-after-the-restart");
    EXPECT_TRUE(WaitForNewLine(*a, "device data 1 back-after-the-restart")) << a->Transcript();
  }
}


// A and B keep their state as the agent does and pair by B's discovery (A, on channel 0,
// opens the tunnel on B's ping). B restarts with its clock 300 s behind (its clock
// corrected): its pings are no newer than the one A took before, which A says once at
// warning level, and A still opens the tunnel to where it met B, so the pair comes up again.
TEST_F(ReplayNamespaceTest, APeerRestartedWithItsClockBehindPairsAgain) {
  StateFolder stateOfA, stateOfB;
  ASSERT_FALSE(stateOfA.Path().empty() || stateOfB.Path().empty()) << std::strerror(errno);
  ASSERT_NO_FATAL_FAILURE(RestartKeepingState(stateOfA.Path(), stateOfB.Path()));
  b->WriteLine("discover force");
  ASSERT_TRUE(a->WaitForLine("peer connected 1 host-b")) << a->Transcript();
  ASSERT_TRUE(b->WaitForLine("peer connected 0 host-a")) << b->Transcript();

  const size_t aSaidBefore = a->Lines().size();
  b->WriteLine("quit");
  b->Finish();
  ASSERT_TRUE(a->WaitForLineSince(aSaidBefore, "terminated host-b")) << a->Transcript();
  b = rig->Start(kB, {PeerProgram(), "host-b", NamespaceRig::MemberAddress(kB), std::to_string(kPort), "broadcast",
                      "state", stateOfB.Path().string()});
  ASSERT_TRUE(b && b->WaitForLine("listening "));
  // Behind before it sends anything.
  b->WriteLine("clock -300");
  ASSERT_TRUE(b->WaitForLine("clock moved"));
  ASSERT_NO_FATAL_FAILURE(AddDevice(*b, "1 0 host-a"));
  b->WriteLine("discover force");
  EXPECT_TRUE(a->WaitForLineSince(aSaidBefore, "peer connected 1 host-b")) << a->Transcript();
  EXPECT_TRUE(b->WaitForLine("peer connected 0 host-a")) << b->Transcript();
  EXPECT_EQ(a->CountLines("log 2 PingPacket of host host-b sent at "), 1u) << a->Transcript();
  EXPECT_GE(a->CountLines("Initiating connection where host host-b was last met: (45122, 439041101, 1), to: " +
                          NamespaceRig::MemberAddress(kB) + ":"),
            1u);
  b->WriteLine("send 0 after-the-step-back");
  EXPECT_TRUE(a->WaitForLine("device data 1 after-the-step-back")) << a->Transcript();
}

// B is down and A's clock is 25 h past the capture of B's ServerHello: A's memory of hellos
// no longer holds it. A connection A opens to the outsider, who answers with that hello and
// has no keys for anything after it, is not held as B's: A promotes nothing, its address is
// no member's, the real B's tunnel comes up beside it, and A closes it at the handshake's
// bound.
TEST_F(ReplayNamespaceTest, AServerHelloOlderThanTheMemoryGivesTheReplayerNoTunnel) {
  constexpr size_t kReplayer = 1;
  const std::vector<uint8_t> serverHello = CaptureThroughRelay(Relay::kBToA, ServerHelloPacket::kId);
  ASSERT_FALSE(serverHello.empty());
  // The relay's end ended A's tunnel through it.
  ASSERT_TRUE(a->WaitForLine("terminated host-b")) << a->Transcript();
  b->WriteLine("quit");
  b->Finish();
  HelloAnswerer answerer(*this, kReplayer, serverHello);
  ASSERT_TRUE(answerer.Listening()) << std::strerror(errno);
  a->WriteLine("clock " + std::to_string(HelloReplayMemory::kDefaultSeconds + 3600));
  ASSERT_TRUE(a->WaitForLine("clock moved"));

  const std::string toReplayer = "peer: host-b (" + OutsiderAddress(kReplayer) + ":" + std::to_string(kPort) + ")";
  a->WriteLine("connect host-b " + OutsiderAddress(kReplayer) + " " + std::to_string(kPort));
  ASSERT_TRUE(a->WaitForLine("Opened pending connection, " + toReplayer)) << a->Transcript();
  a->WriteLine("member " + OutsiderAddress(kReplayer));
  EXPECT_TRUE(a->WaitForLine("member " + OutsiderAddress(kReplayer) + " no")) << a->Transcript();

  // The real B comes back, and A's tunnel to it comes up while the replayer's waits.
  b = StartPeer(kB, "host-b", "1 0 host-a");
  ASSERT_TRUE(b);
  const size_t aSaidBefore = a->Lines().size();
  a->WriteLine("connect host-b " + NamespaceRig::MemberAddress(kB) + " " + std::to_string(kPort));
  EXPECT_TRUE(a->WaitForLineSince(aSaidBefore, "peer connected 1 host-b")) << a->Transcript();
  EXPECT_TRUE(b->WaitForLine("peer connected 0 host-a")) << b->Transcript();

  a->WriteLine("clock " + std::to_string(ConnectionMgr::kPendingConnectionTimeout + 1));
  ASSERT_TRUE(a->WaitForLine("clock moved"));
  EXPECT_TRUE(a->WaitForLine("Shutting down idle pending connection: host-b (" + OutsiderAddress(kReplayer) + ":"))
      << a->Transcript();
  EXPECT_EQ(a->CountLines("Promoted pending connection, " + toReplayer), 0u) << a->Transcript();
  EXPECT_EQ(a->CountLines("established host-b"), 2u) << a->Transcript();
  a->WriteLine("member " + OutsiderAddress(kReplayer));
  EXPECT_TRUE(a->WaitForLine("member " + OutsiderAddress(kReplayer) + " no")) << a->Transcript();
  EXPECT_EQ(answerer.Connections(), 1u);
}

}  // namespace
}  // namespace corvane::orsolo
