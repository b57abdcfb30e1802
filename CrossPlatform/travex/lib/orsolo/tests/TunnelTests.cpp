// Tunnels between host contexts on 127.0.0.2 and 127.0.0.3, and a hand-written client
// that sends a host tampered, foreign, relabelled and truncated frames, idle connections
// and replayed hellos.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>

#include "CrossPlatform/travex/lib/orsolo/src/DeviceKeySet.h"
#include "CrossPlatform/travex/lib/orsolo/src/DevicePackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/PacketProtection.h"
#include "CrossPlatform/travex/lib/orsolo/tests/DeepRecords.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LogLines.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LoopbackHosts.h"
#include "CrossPlatform/travex/lib/orsolo/tests/RawPeer.h"

namespace corvane::orsolo::testing {
namespace {

net::Buffer Text(const std::string& text) { return net::Buffer::FromText(text); }

class TunnelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a.Listen();
    b.Listen();
  }

  // A's device knows B on channel 1; B's knows A on channel 0.
  void ConnectAToB() {
    std::tie(deviceA, deviceB) = PairDevices(a, 0, b, 1);
    ASSERT_FALSE(HasFailure());
  }

 public:
  LoopbackHost a{"host-a", "127.0.0.2"};
  LoopbackHost b{"host-b", "127.0.0.3"};
  std::shared_ptr<Device> deviceA, deviceB;
};

TEST_F(TunnelTest, HandshakePromotesBothSidesAndCarriesDataEachWay) {
  ConnectAToB();
  EXPECT_TRUE(a.recorder->Has("established host-b initiated"));
  EXPECT_TRUE(b.recorder->Has("established host-a accepted"));
  auto tunnelA = a.Connections().GetConnection("host-b");
  auto tunnelB = b.Connections().GetConnection("host-a");
  ASSERT_TRUE(tunnelA && tunnelB);
  EXPECT_EQ(tunnelA->GetState(), Tunnel::Connected);
  EXPECT_EQ(tunnelB->GetState(), Tunnel::Connected);
  EXPECT_EQ(tunnelA->GetConnectionString(),
            "peer: host-b (127.0.0.3:" + std::to_string(b.ListenAddress().GetPort()) + "), host: host-a (127.0.0.2:0)");
  EXPECT_TRUE(deviceA->IsPeerConnected(1));
  EXPECT_TRUE(deviceB->IsPeerConnected(0));

  tunnelA->SendGlobalPacket(Text("clipboard from a"));
  tunnelB->SendGlobalPacket(Text("clipboard from b"));
  EXPECT_TRUE(b.recorder->WaitForEvent("global host-a clipboard from a"));
  EXPECT_TRUE(a.recorder->WaitForEvent("global host-b clipboard from b"));

  deviceA->SendPeerPacket(1, DeviceDataPacket(deviceA->GetTriple(), Text("move 3 4")).Serialize(*deviceA->GetKeySet()));
  deviceB->SendPeerPacket(0, DeviceDataPacket(deviceB->GetTriple(), Text("click")).Serialize(*deviceB->GetKeySet()));
  EXPECT_TRUE(b.recorder->WaitForEvent("device data 0 move 3 4"));
  EXPECT_TRUE(a.recorder->WaitForEvent("device data 1 click"));
}

TEST_F(TunnelTest, HeartbeatAfterSendSilenceAndIdleTunnelReaped) {
  ConnectAToB();
  auto tunnelA = a.Connections().GetConnection("host-b");
  int64_t lastReceive = tunnelA->GetLastReceiveTime();
  a.clock->Advance(ConnectionMgr::kHeartbeatInterval);
  a.Connections().Alarm();  // exactly 10 s: no heartbeat yet
  a.clock->Advance(1);
  a.Connections().Alarm();
  std::string expected =
      "heartbeat host-a " + std::to_string(lastReceive) + " " + std::to_string(a.clock->Now());
  EXPECT_TRUE(b.recorder->WaitForEvent(expected));
  EXPECT_EQ(b.recorder->Count(expected), 1u);

  a.clock->Advance(2 * ConnectionMgr::kHeartbeatInterval);
  a.Connections().Alarm();
  EXPECT_TRUE(a.recorder->WaitForEvent("terminated host-b"));
  EXPECT_FALSE(a.Connections().CheckConnection("host-b"));
  EXPECT_TRUE(b.recorder->WaitForEvent("terminated host-a"));
  EXPECT_TRUE(a.recorder->WaitForEvent("peer disconnected 1 host-b"));
  EXPECT_EQ(a.recorder->Count("terminated host-b"), 1u);
}

TEST_F(TunnelTest, AdapterLossClosesTunnelsBoundToItsAddresses) {
  ConnectAToB();
  a.Connections().HandleAdapterDeleted({"lo-other", {net::SocketAddress::FromText("127.0.0.9", 0)}, {}});
  EXPECT_TRUE(a.Connections().CheckConnection("host-b"));
  a.Connections().HandleAdapterChanged({"lo", {net::SocketAddress::FromText("127.0.0.2", 0)}, {}},
                                       {"lo", {net::SocketAddress::FromText("127.0.0.2", 0)}, {}});
  EXPECT_FALSE(a.Connections().CheckConnection("host-b"));
  EXPECT_TRUE(a.recorder->WaitForEvent("terminated host-b"));
  EXPECT_TRUE(b.recorder->WaitForEvent("terminated host-a"));
}

TEST_F(TunnelTest, AdapterListLosingTheAddressClosesTheTunnel) {
  ConnectAToB();
  a.adapters->Set({{"lo", {net::SocketAddress::FromText("127.0.0.2", 0)}, {}},
                   {"lo-other", {net::SocketAddress::FromText("127.0.0.9", 0)}, {}}});
  EXPECT_TRUE(a.Connections().CheckConnection("host-b"));
  a.adapters->Set({{"lo-other", {net::SocketAddress::FromText("127.0.0.9", 0)}, {}}});
  EXPECT_FALSE(a.Connections().CheckConnection("host-b"));
  EXPECT_TRUE(a.recorder->WaitForEvent("terminated host-b"));
  EXPECT_TRUE(b.recorder->WaitForEvent("terminated host-a"));
}

// Both hosts connect at once: on each, the first tunnel promoted stays and the second fails
// "already exists". Where the two hosts promoted different tunnels first, both end; A
// connects again, as the agent's reconnect does. In the end both hold the two ends of one
// tunnel, and it carries data.
TEST_F(TunnelTest, SimultaneousConnectEndsInOneTunnelBothHostsShare) {
  deviceA = a.AddDevice(0, b.hostId, 1);
  deviceB = b.AddDevice(1, a.hostId, 0);
  a.ConnectTo(b, deviceA);
  b.ConnectTo(a, deviceB);
  auto settled = [&] {
    auto countsA = a.Connections().GetCounts();
    auto countsB = b.Connections().GetCounts();
    return countsA.pending + countsA.accepted + countsB.pending + countsB.accepted == 0;
  };
  ASSERT_TRUE(a.recorder->WaitFor([&] {
    if (!settled()) return false;
    auto tunnelA = a.Connections().GetConnection("host-b");
    auto tunnelB = b.Connections().GetConnection("host-a");
    if (tunnelA && tunnelB && tunnelA->IsInitiator() != tunnelB->IsInitiator()) return true;
    if (!tunnelA && !tunnelB) a.ConnectTo(b, deviceA);
    return false;
  }));
  EXPECT_EQ(a.Connections().GetCounts().connected, 1u);
  EXPECT_EQ(b.Connections().GetCounts().connected, 1u);
  a.Connections().GetConnection("host-b")->SendGlobalPacket(Text("after the race"));
  EXPECT_TRUE(b.recorder->WaitForEvent("global host-a after the race"));
}

TEST_F(TunnelTest, OneTunnelForEitherChannelOrder) {
  // The devices' channels swapped: A paired on 1 knowing B on 0.
  std::tie(deviceA, deviceB) = PairDevices(a, 1, b, 0);
  ASSERT_FALSE(HasFailure());
  a.ConnectTo(b, deviceA);  // connected already: told established again, no new tunnel
  EXPECT_EQ(a.recorder->Count("established host-b initiated"), 2u);
  EXPECT_EQ(a.Connections().GetCounts().pending, 0u);
  EXPECT_EQ(b.Connections().GetCounts().connected, 1u);
}

// Idle connections: a few per address, and when every place is taken a newcomer takes the
// place of the oldest silent one of an address that holds the most.
TEST_F(TunnelTest, IdleConnectionsAreBoundedPerAddressAndInAll) {
  std::vector<std::unique_ptr<RawPeer>> silent;
  const size_t sources = ConnectionMgr::kMaxAcceptedConnections / ConnectionMgr::kMaxPendingPerSource;
  for (size_t source = 1; source <= sources; ++source) {
    for (size_t i = 0; i < ConnectionMgr::kMaxPendingPerSource; ++i) {
      silent.push_back(std::make_unique<RawPeer>(b.ListenAddress(), "silent", ("127.0.1." + std::to_string(source)).c_str()));
    }
  }
  ASSERT_TRUE(b.recorder->WaitFor(
      [&] { return b.Connections().GetCounts().accepted == ConnectionMgr::kMaxAcceptedConnections; }));
  // One more from a full address is refused.
  RawPeer refused(b.ListenAddress(), "refused", "127.0.1.2");
  EXPECT_TRUE(refused.WaitForClose());
  EXPECT_EQ(b.Connections().GetCounts().accepted, ConnectionMgr::kMaxAcceptedConnections);
  // One from an address of its own gets the place of the oldest.
  RawPeer newcomer(b.ListenAddress(), "newcomer", "127.0.1.100");
  EXPECT_TRUE(silent.front()->WaitForClose());
  EXPECT_TRUE(b.recorder->WaitFor(
      [&] { return b.Connections().GetCounts().accepted == ConnectionMgr::kMaxAcceptedConnections; }));
}

// 32 idle connections from a third address hold only their address's few places: A's
// tunnel to B comes up, and comes up again after it was lost.
TEST_F(TunnelTest, IdleConnectionsFromAThirdAddressLeaveAAndBReconnecting) {
  std::vector<std::unique_ptr<RawPeer>> idle;
  for (size_t i = 0; i < ConnectionMgr::kMaxAcceptedConnections; ++i) {
    idle.push_back(std::make_unique<RawPeer>(b.ListenAddress(), "idle", "127.0.0.9"));
  }
  ASSERT_TRUE(b.recorder->WaitFor(
      [&] { return b.Connections().GetCounts().accepted == ConnectionMgr::kMaxPendingPerSource; }));
  ConnectAToB();
  EXPECT_TRUE(b.recorder->Has("established host-a accepted"));
  a.Connections().GetConnection("host-b")->Shutdown();
  ASSERT_TRUE(b.recorder->WaitForEvent("terminated host-a"));
  ASSERT_TRUE(a.recorder->WaitForEvent("terminated host-b"));
  a.ConnectTo(b, deviceA);
  EXPECT_TRUE(b.recorder->WaitFor([&] { return b.recorder->Count("established host-a accepted") == 2; }));
  // Each side promotes its end of the tunnel on its own thread: B's being up says nothing of A's.
  EXPECT_TRUE(a.recorder->WaitFor([&] { return a.recorder->Count("established host-b initiated") == 2; }));
  EXPECT_TRUE(a.Connections().CheckConnection("host-b"));
  EXPECT_EQ(b.Connections().GetCounts().accepted, ConnectionMgr::kMaxPendingPerSource);
}

// A hand-written client against host B.
class TunnelInputTest : public TunnelTest {
 protected:
  void SetUp() override {
    TunnelTest::SetUp();
    deviceB = b.AddDevice(1);
    staticKeys = DeviceKeySet::Create(kModelId, kUnitId, kRandom, kPassword);
  }

  std::unique_ptr<RawPeer> Promoted(const std::string& hostId) {
    auto peer = std::make_unique<RawPeer>(b.ListenAddress(), hostId);
    peer->Handshake(*staticKeys);
    EXPECT_TRUE(b.recorder->WaitForEvent("established " + hostId + " accepted"));
    return peer;
  }

  net::KeySetRef staticKeys;
};

// A connection has 5 s to say hello, a handshake 25 s to complete.
TEST_F(TunnelInputTest, NoHelloWithinFiveSecondsClosesAndAHandshakeHasTwentyFive) {
  RawPeer silent(b.ListenAddress(), "silent");
  RawPeer greeting(b.ListenAddress(), "greeting");
  greeting.Send(greeting.Hello(*staticKeys));
  PacketHeader header;
  net::Buffer payload;
  ASSERT_TRUE(greeting.ReadFrame(header, payload));
  EXPECT_EQ(header.id, ServerHelloPacket::kId);
  ASSERT_EQ(b.Connections().GetCounts().accepted, 2u);
  b.clock->Advance(ConnectionMgr::kClientHelloTimeout);
  b.Connections().Alarm();
  EXPECT_EQ(b.Connections().GetCounts().accepted, 2u);
  b.clock->Advance(1);
  b.Connections().Alarm();
  EXPECT_TRUE(silent.WaitForClose());
  EXPECT_EQ(b.Connections().GetCounts().accepted, 1u);
  b.clock->Advance(ConnectionMgr::kPendingConnectionTimeout - ConnectionMgr::kClientHelloTimeout - 1);
  b.Connections().Alarm();
  EXPECT_EQ(b.Connections().GetCounts().accepted, 1u);
  b.clock->Advance(1);
  b.Connections().Alarm();
  EXPECT_TRUE(greeting.WaitForClose());
  EXPECT_EQ(b.Connections().GetCounts().accepted, 0u);
}

// Hellos on new connections from one address, each with a key of its own as a peer sends
// them: answered (a key pair each) only while the address's budget lasts; a token comes
// back every few seconds. Only the answered ones' keys are remembered (and cost a write).
TEST_F(TunnelInputTest, HandshakesFromOneAddressAreAnsweredOnlyWhileItsBudgetLasts) {
  auto answered = [&] {
    bool serverHello = false;
    {
      RawPeer peer(b.ListenAddress(), "replayer");
      peer.Send(peer.Hello(*staticKeys));
      PacketHeader header;
      net::Buffer payload;
      serverHello = peer.ReadFrame(header, payload) && header.id == ServerHelloPacket::kId;
    }
    EXPECT_TRUE(b.recorder->WaitFor([&] { return b.Connections().GetCounts().accepted == 0; }));
    return serverHello;
  };
  int answers = 0;
  for (int64_t i = 0; i < HandshakeBudget::kCapacity + 3; ++i) answers += answered() ? 1 : 0;
  EXPECT_EQ(answers, HandshakeBudget::kCapacity);
  EXPECT_EQ(b.Connections().GetHelloMemory().GetRememberedCount(), static_cast<size_t>(HandshakeBudget::kCapacity));
  EXPECT_TRUE(b.recorder->HasPrefix("error Refused a ClientHelloPacket from 127.0.0.1: too many handshakes from it."));
  b.clock->Advance(HandshakeBudget::kRefillSeconds);
  EXPECT_TRUE(answered());
  EXPECT_FALSE(answered());
}

// A hello captured as it was answered, sent again on new connections from eight addresses:
// never answered, and no token of the strangers' budget goes on it, so a new stranger's
// hello is answered after them.
TEST_F(TunnelInputTest, ACapturedHelloSentAgainIsRefusedUnansweredAndSpendsNoToken) {
  auto answered = [&](const net::Buffer& hello, const std::string& source) {
    RawPeer peer(b.ListenAddress(), "replayer", source.c_str());
    peer.Send(hello);
    PacketHeader header;
    net::Buffer payload;
    return peer.ReadFrame(header, payload) && header.id == ServerHelloPacket::kId;
  };
  RawPeer original(b.ListenAddress(), "replayer");
  const net::Buffer hello = original.Hello(*staticKeys);
  ASSERT_TRUE(answered(hello, "127.0.0.1"));
  int answers = 0;
  for (int round = 0; round < 3; ++round) {
    for (int source = 1; source <= 8; ++source) answers += answered(hello, "127.0.1." + std::to_string(source)) ? 1 : 0;
  }
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(b.recorder->HasPrefix("error Refused a ClientHelloPacket from 127.0.1.1: a copy of one seen before."));
  EXPECT_TRUE(b.recorder->HasPrefix("error Refused a ClientHelloPacket from 127.0.1.8: a copy of one seen before."));
  EXPECT_EQ(b.recorder->Count("error Refused a ClientHelloPacket from 127.0.1.1: too many handshakes"), 0u);
  EXPECT_TRUE(answered(RawPeer(b.ListenAddress(), "stranger").Hello(*staticKeys), "127.0.1.9"));
}

// Hellos kept by somebody and sent again long after, or to the host restarted with the
// state it kept: a captured hello past the time a handshake may take is no new one (a peer
// never uses a key twice), so rotating many of them costs the host nothing; the host
// answers a new hello all the same. Only once a whole memory's length has passed without
// a copy is one answered again.
struct HelloReplayCase {
  const char* name;
  int64_t delay;  // seconds on B's clock before the copy comes
  bool restart;   // B was restarted before it, with what it kept
};

void PrintTo(const HelloReplayCase& replayCase, std::ostream* out) { *out << replayCase.name; }

class HelloReplayTest : public TunnelInputTest, public ::testing::WithParamInterface<HelloReplayCase> {
 protected:
  void SetUp() override {
    TunnelInputTest::SetUp();
    char pattern[] = "/tmp/orsolo-state-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    b.context->KeepStateIn(folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    TunnelInputTest::TearDown();
  }

  std::filesystem::path folder;
};

bool Answered(const net::SocketAddress& server, const net::Buffer& hello) {
  RawPeer peer(server, "replayer");
  peer.Send(hello);
  PacketHeader header;
  net::Buffer payload;
  return peer.ReadFrame(header, payload) && header.id == ServerHelloPacket::kId;
}

TEST_P(HelloReplayTest, AHelloSentAgainLongAfterOrAfterARestartIsNotAnswered) {
  const HelloReplayCase& replayCase = GetParam();
  const net::Buffer hello = RawPeer(b.ListenAddress(), "replayer").Hello(*staticKeys);
  ASSERT_TRUE(Answered(b.ListenAddress(), hello));
  LoopbackHost restarted{"host-b", "127.0.0.4"};
  LoopbackHost& receiver = replayCase.restart ? restarted : b;
  if (replayCase.restart) {
    b.listener.reset();
    restarted.clock->Advance(b.clock->Now() - restarted.clock->Now());
    restarted.context->KeepStateIn(folder);
    restarted.Listen();
    restarted.AddDevice(1);
  }
  receiver.clock->Advance(replayCase.delay);
  EXPECT_FALSE(Answered(receiver.ListenAddress(), hello));
  EXPECT_TRUE(
      receiver.recorder->HasPrefix("error Refused a ClientHelloPacket from 127.0.0.1: a copy of one seen before."));
  EXPECT_TRUE(Answered(receiver.ListenAddress(), RawPeer(receiver.ListenAddress(), "newcomer").Hello(*staticKeys)));
  receiver.clock->Advance(HelloReplayMemory::kDefaultSeconds);
  EXPECT_TRUE(Answered(receiver.ListenAddress(), hello));
}

INSTANTIATE_TEST_SUITE_P(
    Replays, HelloReplayTest,
    ::testing::Values(HelloReplayCase{"PastAHandshakesTime", ConnectionMgr::kPendingConnectionTimeout + 1, false},
                      HelloReplayCase{"AnHourLater", 3600, false}, HelloReplayCase{"AfterARestart", 5, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A ServerHello captured and sent again in answer to the host's next connection, from the
// same run or to the host restarted with the state it kept: the key is not new (a peer
// makes one for every connection), so nothing is promoted on it and the connection ends;
// a fresh answer still promotes.
TEST_F(TunnelTest, ARepeatedServerHelloIsRefusedAndNothingIsPromoted) {
  char pattern[] = "/tmp/orsolo-state-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  auto staticKeys = DeviceKeySet::Create(kModelId, kUnitId, kRandom, kPassword);
  RawServer server("host-b");
  // The host's connection, its ClientHello read, answered with `answer` (or the
  // connection's own fresh one when none is given, followed by a heartbeat under the
  // session keys, which proves the tunnel); the answer sent.
  auto answerNext = [&](LoopbackHost& host, const std::shared_ptr<Device>& device, std::optional<net::Buffer> answer) {
    host.context->GetConnectionMgr().InitiateConnection(
        "host-b", {server.Address(), net::SocketAddress::FromText(host.address, 0)}, device->CreateKeySet());
    std::unique_ptr<RawPeer> peer = server.Accept();
    EXPECT_NE(peer, nullptr);
    if (!peer) return std::pair{std::unique_ptr<RawPeer>(), net::Buffer()};
    PacketHeader header;
    net::Buffer payload;
    EXPECT_TRUE(peer->ReadFrame(header, payload));
    EXPECT_EQ(header.id, ClientHelloPacket::kId);
    if (answer) {
      peer->Send(*answer);
      return std::pair{std::move(peer), std::move(*answer)};
    }
    net::Buffer sent = peer->ServerHello(*staticKeys);
    peer->Send(sent);
    auto hello = Packet::Get(header, payload, *staticKeys);
    auto* clientHello = dynamic_cast<ClientHelloPacket*>(hello.get());
    EXPECT_NE(clientHello, nullptr);
    if (clientHello) {
      peer->ComputeSession(clientHello->buffer);
      peer->Send(peer->Frame(HeartbeatPacket(0, host.clock->Now())));
    }
    return std::pair{std::move(peer), std::move(sent)};
  };
  a.context->KeepStateIn(folder);
  auto device = a.AddDevice(0, "host-b", 1);
  auto [first, captured] = answerNext(a, device, std::nullopt);
  ASSERT_TRUE(a.recorder->WaitForEvent("established host-b initiated"));
  first.reset();
  ASSERT_TRUE(a.recorder->WaitForEvent("terminated host-b"));

  // Refused, not promoted, and the connection ends; `before` promotions came earlier.
  auto refused = [](LoopbackHost& host, RawPeer& peer, size_t before) {
    const std::string refusal = "error Refused a ServerHelloPacket from 127.0.0.1: a copy of one seen before.";
    EXPECT_TRUE(host.recorder->WaitFor(
        [&] { return host.recorder->Has(refusal) || host.recorder->Count("established host-b initiated") > before; }));
    EXPECT_EQ(host.recorder->Count("established host-b initiated"), before);
    if (!host.recorder->Has(refusal)) return false;
    EXPECT_TRUE(peer.WaitForClose());
    return !host.Connections().CheckConnection("host-b");
  };
  auto [copy, unused] = answerNext(a, device, net::Buffer::FromBytes(captured.Readable()));
  ASSERT_TRUE(copy);
  EXPECT_TRUE(refused(a, *copy, 1));

  LoopbackHost restarted{"host-a", "127.0.0.4"};
  restarted.clock->Advance(a.clock->Now() + 3600 - restarted.clock->Now());
  restarted.context->KeepStateIn(folder);
  auto restartedDevice = restarted.AddDevice(0, "host-b", 1);
  auto [again, unusedAgain] = answerNext(restarted, restartedDevice, net::Buffer::FromBytes(captured.Readable()));
  ASSERT_TRUE(again);
  EXPECT_TRUE(refused(restarted, *again, 0));

  auto [fresh, freshAnswer] = answerNext(restarted, restartedDevice, std::nullopt);
  EXPECT_TRUE(restarted.recorder->WaitForEvent("established host-b initiated"));
  std::filesystem::remove_all(folder);
}

// A ServerHello whose key the host does not remember (older than its memory) from a
// replayer without the keys, who sends nothing after it: A's tunnel to the replayer carries
// A's device connect, but is not held as B's, its address is no member's and B is not met
// there; the real B's tunnel comes up meanwhile, and the replayer's is closed at the
// handshake's bound.
TEST_F(TunnelTest, AServerHelloNotProvedByAFrameUnderTheSessionKeysIsNotPromoted) {
  auto staticKeys = DeviceKeySet::Create(kModelId, kUnitId, kRandom, kPassword);
  RawServer replayer("host-b");
  deviceA = a.AddDevice(0, "host-b", 1);
  deviceB = b.AddDevice(1, "host-a", 0);
  a.Connections().InitiateConnection("host-b", {replayer.Address(), net::SocketAddress::FromText(a.address, 0)},
                                     deviceA->CreateKeySet());
  std::unique_ptr<RawPeer> peer = replayer.Accept();
  ASSERT_NE(peer, nullptr);
  PacketHeader header;
  net::Buffer payload;
  ASSERT_TRUE(peer->ReadFrame(header, payload));
  ASSERT_EQ(header.id, ClientHelloPacket::kId);
  peer->Send(peer->ServerHello(*staticKeys));
  // A takes the hello: its promotion, then its device's connect (which the real B answers).
  ASSERT_TRUE(peer->ReadFrame(header, payload));
  EXPECT_EQ(header.id, PromoteConnectionPacket::kId);
  ASSERT_TRUE(peer->ReadFrame(header, payload));
  EXPECT_EQ(header.id, DeviceDataPacket::kId);
  EXPECT_FALSE(a.Connections().CheckConnection("host-b"));
  EXPECT_FALSE(a.Connections().GetMemberAddresses().Holds("127.0.0.1"));
  EXPECT_FALSE(a.Connections().GetLastMetAddresses().Find("host-b").has_value());
  EXPECT_EQ(a.recorder->Count("established host-b initiated"), 0u);
  EXPECT_EQ(a.Connections().GetCounts().pending, 1u);

  a.Connections().InitiateConnection("host-b", {b.ListenAddress(), net::SocketAddress::FromText(a.address, 0)},
                                     deviceA->CreateKeySet());
  ASSERT_TRUE(a.recorder->WaitForEvent("peer connected 1 host-b"));
  EXPECT_EQ(a.recorder->Count("established host-b initiated"), 1u);
  EXPECT_EQ(a.Connections().GetLastMetAddresses().Find("host-b"), std::optional<std::string>(b.address));
  EXPECT_TRUE(a.Connections().GetMemberAddresses().Holds(b.address));
  EXPECT_FALSE(a.Connections().GetMemberAddresses().Holds("127.0.0.1"));
  Tunnel::Ref real = a.Connections().GetConnection("host-b");
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real->GetAddresses().first.GetAddressText(), b.address);

  a.clock->Advance(ConnectionMgr::kPendingConnectionTimeout + 1);
  a.Connections().Alarm();
  EXPECT_TRUE(peer->WaitForClose());
  EXPECT_EQ(a.Connections().GetCounts().pending, 0u);
}

struct EndingCase {
  const char* name;
  // The frame to send once the tunnel is up; `valid` is the peer's next good frame.
  std::function<net::Buffer(RawPeer& peer, TunnelTest& test)> frame;
  const char* error;  // the error the host reports, when it does not depend on chance
};

TEST_F(TunnelInputTest, BadFramesAfterPromotionEndTheTunnelUnhandled) {
  const EndingCase cases[] = {
      {"flipped byte",
       [](RawPeer& peer, TunnelTest&) {
         net::Buffer frame = peer.Frame(GlobalDataPacket(peer.HostId(), Text("flipped")));
         std::vector<uint8_t> bytes(frame.Readable().begin(), frame.Readable().end());
         bytes[PacketHeader::kSize + 3] ^= 0x01;
         return net::Buffer::FromBytes(bytes);
       },
       nullptr},
      {"device's static keys",
       [](RawPeer& peer, TunnelTest&) {
         auto keys = DeviceKeySet::Create(kModelId, kUnitId, kRandom, kPassword);
         return GlobalDataPacket(peer.HostId(), Text("static")).Serialize(*keys);
       },
       nullptr},
      {"truncated payload",
       [](RawPeer&, TunnelTest&) {
         net::Buffer frame(PacketHeader::kSize + 32);
         for (uint32_t word : {PacketHeader::kMagic, PacketHeader::kVersion, GlobalDataPacket::kId,
                               PacketHeader::kReserved, PacketHeader::kKeyed, 32u}) {
           frame.WriteU32(word);
         }
         frame.WriteBytes(std::vector<uint8_t>(32, 0x5a));
         return frame;
       },
       nullptr},
      {"device packet at tunnel level",
       [](RawPeer& peer, TunnelTest&) {
         return peer.Frame(DeviceDisconnectPacket(DeviceTriple{kModelId, kUnitId, 0}, peer.HostId()));
       },
       "Received an unknown packet, id: 9."},
      {"second hello",
       [](RawPeer& peer, TunnelTest&) {
         return peer.Frame(ClientHelloPacket(peer.HostId(), Text("key")));
       },
       "Invalid tunnel state (4, 1)."},
  };
  int index = 0;
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::string hostId = "raw-" + std::to_string(index++);
    auto peer = Promoted(hostId);
    peer->Send(peer->Frame(GlobalDataPacket(hostId, Text("first"))));
    ASSERT_TRUE(b.recorder->WaitForEvent("global " + hostId + " first"));
    net::Buffer bad = testCase.frame(*peer, *this);
    peer->Send(bad);
    // A good frame behind the bad one is never handled either.
    peer->Send(peer->Frame(GlobalDataPacket(hostId, Text("after"))));
    EXPECT_TRUE(peer->WaitForClose());
    EXPECT_TRUE(b.recorder->WaitForEvent("terminated " + hostId));
    if (testCase.error) {
      EXPECT_TRUE(b.recorder->Has(std::string("error ") + testCase.error)) << ::testing::PrintToString(b.recorder->Events());
    } else {
      EXPECT_TRUE(b.recorder->HasPrefix("error "));
    }
    EXPECT_FALSE(b.recorder->HasPrefix("global " + hostId + " after"));
    EXPECT_FALSE(b.Connections().CheckConnection(hostId));
  }
}

// Each tunnel has its own session keys: a frame captured on one tunnel, sent again on the
// next tunnel of the same host, opens under none of its keys and ends it.
TEST_F(TunnelInputTest, AFrameOfAnEarlierTunnelEndsTheNextOne) {
  net::Buffer captured;
  {
    auto first = Promoted("replayer");
    captured = first->Frame(GlobalDataPacket("replayer", Text("once")));
    first->Send(captured);
    ASSERT_TRUE(b.recorder->WaitForEvent("global replayer once"));
  }
  ASSERT_TRUE(b.recorder->WaitForEvent("terminated replayer"));
  auto second = Promoted("replayer");
  second->Send(captured);
  EXPECT_TRUE(second->WaitForClose());
  EXPECT_EQ(b.recorder->Count("global replayer once"), 1u);
  EXPECT_TRUE(b.recorder->HasPrefix("error "));
  EXPECT_FALSE(b.Connections().CheckConnection("replayer"));
}

TEST_F(TunnelInputTest, ForeignHostIdAndUnknownDeviceAreDroppedWhileTheTunnelStays) {
  auto peer = Promoted("honest");
  peer->Send(peer->Frame(GlobalDataPacket("someone-else", Text("forged"))));
  peer->Send(peer->Frame(DeviceDataPacket(DeviceTriple{kModelId, kUnitId + 1, 0}, Text("stray"))));
  peer->Send(peer->Frame(GlobalDataPacket("honest", Text("genuine"))));
  EXPECT_TRUE(b.recorder->WaitForEvent("global honest genuine"));
  EXPECT_FALSE(b.recorder->HasPrefix("global someone-else"));
  EXPECT_TRUE(b.Connections().CheckConnection("honest"));
}

struct HandshakeCase {
  const char* name;
  std::function<net::Buffer(RawPeer& peer, const net::KeySet& staticKeys)> frame;
  const char* error;
};

TEST_F(TunnelInputTest, BadHandshakesEndTheTunnelBeforePromotion) {
  const HandshakeCase cases[] = {
      {"another device's keys",
       [](RawPeer& peer, const net::KeySet&) {
         return peer.Hello(*DeviceKeySet::Create(kModelId, kUnitId, kRandom, "other password"));
       },
       "No suitable device for the ClientHelloPacket."},
      {"hello relabelled as a ServerHello",
       [](RawPeer& peer, const net::KeySet& keys) {
         net::Buffer frame = peer.Hello(keys);
         std::vector<uint8_t> bytes(frame.Readable().begin(), frame.Readable().end());
         bytes[11] = ServerHelloPacket::kId;
         return net::Buffer::FromBytes(bytes);
       },
       "Invalid tunnel state (1, 2)."},
      {"65,537 bytes before promotion",
       [](RawPeer&, const net::KeySet&) {
         net::Buffer frame(PacketHeader::kSize);
         for (uint32_t word : {PacketHeader::kMagic, PacketHeader::kVersion, ClientHelloPacket::kId,
                               PacketHeader::kReserved, PacketHeader::kKeyed, Tunnel::kHandshakeMaxPayload + 1}) {
           frame.WriteU32(word);
         }
         return frame;
       },
       "Invalid payload size: 65537."},
      {"hello naming the host's own id",
       [](RawPeer& peer, const net::KeySet& keys) {
         return ClientHelloPacket("host-b", net::Buffer::FromBytes(peer.Session().GetPublicKey())).Serialize(keys);
       },
       "Refused a ClientHelloPacket naming this host's own id: host-b."},
      {"data before the handshake",
       [](RawPeer& peer, const net::KeySet& keys) {
         return GlobalDataPacket(peer.HostId(), Text("early")).Serialize(keys);
       },
       "Invalid tunnel state (1, 4)."},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    RawPeer peer(b.ListenAddress(), "handshaker");
    peer.Send(testCase.frame(peer, *staticKeys));
    EXPECT_TRUE(peer.WaitForClose());
    EXPECT_TRUE(b.recorder->WaitForEvent(std::string("error ") + testCase.error))
        << ::testing::PrintToString(b.recorder->Events());
    EXPECT_TRUE(b.recorder->WaitFor([&] { return b.Connections().GetCounts().accepted == 0; }));
  }
  EXPECT_FALSE(b.recorder->HasPrefix("established"));
}

TEST_F(TunnelInputTest, AcceptedTunnelClosedAfterItsHelloLeavesThePendingConnectionsAtOnce) {
  {
    RawPeer peer(b.ListenAddress(), "quitter");
    peer.Send(peer.Hello(*staticKeys));
    PacketHeader header;
    net::Buffer payload;
    ASSERT_TRUE(peer.ReadFrame(header, payload));
    EXPECT_EQ(header.id, ServerHelloPacket::kId);
    EXPECT_EQ(b.Connections().GetCounts().accepted, 1u);
  }
  // No sweep runs: the close itself takes it out.
  EXPECT_TRUE(b.recorder->WaitFor([&] { return b.Connections().GetCounts().accepted == 0; }));
}

TEST_F(TunnelInputTest, PacketsSentJustBeforeTheCloseAreHandled) {
  {
    auto peer = Promoted("leaver");
    peer->Send(peer->Frame(GlobalDataPacket("leaver", Text("last words"))));
  }
  EXPECT_TRUE(b.recorder->WaitForEvent("terminated leaver"));
  EXPECT_TRUE(b.recorder->Has("global leaver last words"));
}

TEST_F(TunnelInputTest, FramesSplitAcrossReadsAreJoined) {
  auto peer = Promoted("trickler");
  net::Buffer frame = peer->Frame(GlobalDataPacket("trickler", Text("one byte at a time")));
  for (uint8_t byte : frame.Readable()) peer->SendBytes({&byte, 1});
  EXPECT_TRUE(b.recorder->WaitForEvent("global trickler one byte at a time"));
}

TEST_F(TunnelInputTest, EveryFrameTheHostSendsOpensUnderTheSessionKeysInOrder) {
  auto peer = Promoted("counter");
  auto tunnel = b.Connections().GetConnection("counter");
  for (int i = 0; i < 3; ++i) tunnel->SendGlobalPacket(Text("n" + std::to_string(i)));
  tunnel->SendHeartbeat();
  for (int i = 0; i < 3; ++i) {
    Packet::Ptr packet = peer->Receive();
    auto* global = dynamic_cast<GlobalDataPacket*>(packet.get());
    ASSERT_NE(global, nullptr) << i;
    EXPECT_EQ(global->hostId, "host-b");
    EXPECT_EQ(std::string(global->buffer.Readable().begin(), global->buffer.Readable().end()), "n" + std::to_string(i));
  }
  Packet::Ptr heartbeat = peer->Receive();
  EXPECT_NE(dynamic_cast<HeartbeatPacket*>(heartbeat.get()), nullptr);
}

// A tunnel whose last holder is the job that closed it goes on its own worker, whose
// thread then ends on its own. Its host's end waits until it has gone: otherwise the thread
// could still be ending after the host, and at the process's exit after the libraries'
// clean-up, its OpenSSL state of the thread left behind (a leak at exit).
TEST_F(TunnelTest, TheHostsEndWaitsForATunnelGoingOnItsOwnWorker) {
  auto log = std::make_shared<LogLines>();
  LayerLog::SetSink(log);
  // The peer: a socket that takes the connection and ends its side.
  const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listening, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  ASSERT_EQ(::inet_pton(AF_INET, "127.0.0.3", &at.sin_addr), 1);
  socklen_t length = sizeof at;
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(listening, 1), 0);
  ASSERT_EQ(::getsockname(listening, reinterpret_cast<sockaddr*>(&at), &length), 0);

  // The tunnel holds its key set alone: the key set goes with the tunnel, wherever it goes,
  // and stays until the host's end has started waiting for it.
  struct Going {
    std::atomic<bool> started{false}, sawTheHostWait{false}, ended{false}, giveUp{false};
  };
  auto going = std::make_shared<Going>();
  net::KeySetRef keys;
  {
    net::KeySetRef own = DeviceKeySet::Create(kModelId, kUnitId, kRandom, kPassword);
    net::KeySet* raw = own.get();
    keys = net::KeySetRef(raw, [own = std::move(own), going, log](net::KeySet*) mutable {
      going->started = true;
      going->sawTheHostWait = corv::testing::pollUntil(
          [&] { return going->giveUp || log->Count("Tunnel workers still to stop: 1.") > 0; },
          "the host's end to wait for its tunnel's worker");
      going->sawTheHostWait = going->sawTheHostWait && !going->giveUp;
      own.reset();
      going->ended = true;
    });
  }
  {
    auto tunnel = Tunnel::CreateClient(*a.context, "host-b",
                                       {net::SocketAddress::FromText("127.0.0.3", ntohs(at.sin_port)),
                                        net::SocketAddress::FromText("127.0.0.2", 0)},
                                       std::move(keys));
    tunnel->Connect();
  }
  pollfd incoming{listening, POLLIN, 0};
  ASSERT_EQ(::poll(&incoming, 1, static_cast<int>(corv::testing::patience().count())), 1);
  const int connection = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(connection, 0);
  ::shutdown(connection, SHUT_WR);
  EXPECT_TRUE(corv::testing::pollUntil([&] { return going->started.load(); }, "the tunnel to go"));

  a.listener.reset();
  a.context.reset();
  EXPECT_TRUE(going->ended) << "the host was gone while its tunnel was still going";
  EXPECT_TRUE(going->sawTheHostWait);
  going->giveUp = true;
  EXPECT_TRUE(corv::testing::pollUntil([&] { return going->ended.load(); }, "the tunnel to have gone"));
  ::close(connection);
  ::close(listening);
  LayerLog::SetSink(nullptr);
}

// Somebody with the device's keys claims the id of a host whose tunnel is live: its
// tunnel fails "already exists" and is closed; the live one keeps carrying the host's
// packets, and nothing the claimant sends reaches the application.
TEST_F(TunnelTest, ASecondTunnelClaimingAConnectedHostFailsAndTheLiveOneCarriesOn) {
  ConnectAToB();
  auto live = b.Connections().GetConnection("host-a");
  RawPeer claimant(b.ListenAddress(), "host-a");
  claimant.Handshake(*DeviceKeySet::Create(kModelId, kUnitId, kRandom, kPassword));
  claimant.Send(claimant.Frame(GlobalDataPacket("host-a", Text("clipboard of the claimant"))));
  EXPECT_TRUE(claimant.WaitForClose());
  EXPECT_TRUE(b.recorder->WaitFor([&] { return b.recorder->HasPrefix("error Connection to peer: host-a (127.0.0.1:"); }))
      << ::testing::PrintToString(b.recorder->Events());
  EXPECT_EQ(b.Connections().GetConnection("host-a"), live);
  EXPECT_EQ(b.recorder->Count("established host-a accepted"), 1u);
  EXPECT_FALSE(b.recorder->Has("terminated host-a"));
  a.Connections().GetConnection("host-b")->SendGlobalPacket(Text("clipboard of a"));
  EXPECT_TRUE(b.recorder->WaitForEvent("global host-a clipboard of a"));
  EXPECT_FALSE(b.recorder->Has("global host-a clipboard of the claimant"));
  // Once A's tunnel has ended, A's next one is promoted as any.
  a.Connections().GetConnection("host-b")->Shutdown();
  ASSERT_TRUE(b.recorder->WaitForEvent("terminated host-a"));
  ASSERT_TRUE(a.recorder->WaitForEvent("terminated host-b"));
  a.ConnectTo(b, deviceA);
  EXPECT_TRUE(b.recorder->WaitFor([&] { return b.recorder->Count("established host-a accepted") == 2; }));
}

// Hellos, each with a key of its own, on new connections from eight addresses at once: beside each address's
// own budget, all strangers together get no more than the shared one, while A, met before,
// connects again in the middle of the flood.
TEST_F(TunnelTest, HandshakesOfStrangersAreBoundedInAllAndAMemberStillConnects) {
  ConnectAToB();
  a.Connections().GetConnection("host-b")->Shutdown();
  ASSERT_TRUE(b.recorder->WaitForEvent("terminated host-a"));
  auto staticKeys = DeviceKeySet::Create(kModelId, kUnitId, kRandom, kPassword);
  auto answered = [&](const std::string& source) {
    RawPeer peer(b.ListenAddress(), "replayer", source.c_str());
    peer.Send(peer.Hello(*staticKeys));
    PacketHeader header;
    net::Buffer payload;
    return peer.ReadFrame(header, payload) && header.id == ServerHelloPacket::kId;
  };
  int64_t answers = 0;
  for (int round = 0; round < 3; ++round) {
    for (int source = 1; source <= 8; ++source) answers += answered("127.0.1." + std::to_string(source)) ? 1 : 0;
    if (round == 1) {
      a.ConnectTo(b, deviceA);
      ASSERT_TRUE(b.recorder->WaitFor([&] { return b.recorder->Count("established host-a accepted") == 2; }));
    }
  }
  // A's first hello, from an address B had not met yet, took one of the strangers' tokens.
  EXPECT_EQ(answers, HandshakeBudget::kTotalCapacity - 1);
  EXPECT_TRUE(
      b.recorder->HasPrefix("error Refused a ClientHelloPacket from 127.0.1.1: too many handshakes from unknown addresses."));
  EXPECT_TRUE(a.Connections().CheckConnection("host-b"));
  // The shared budget comes back with time.
  b.clock->Advance(HandshakeBudget::kTotalRefillSeconds);
  EXPECT_TRUE(answered("127.0.1.9"));
  EXPECT_FALSE(answered("127.0.1.10"));
}

// What strangers send: an error record nesting 100,000 levels inside a device packet, from
// a tunnel its slot does not hold, is dropped before it is decoded; from the peer on the
// slot, it is refused as a parse error (its 100,000 elements are more than a record may
// hold). Either way the host goes on serving the slot's peer.
TEST_F(TunnelInputTest, DeepRecordsAreDroppedByTheirSlotOrRefusedAndTheHostGoesOn) {
  auto log = std::make_shared<LogLines>();
  LayerLog::SetSink(log);
  const DeviceTriple onChannel0{kModelId, kUnitId, 0};
  auto deep = [&](RawPeer& peer, uint32_t id) {
    const std::string xml = id == ErrorPacket::kId ? DeepErrorXml(100000) : DeepEntryXml(100000);
    net::Buffer inner = DeepPacket(id, onChannel0, xml).Serialize(*staticKeys);
    peer.Send(peer.Frame(DeviceDataPacket(onChannel0, std::move(inner))));
  };
  auto member = Promoted("member");
  member->Send(member->Frame(DeviceDataPacket(
      onChannel0, ClientDeviceConnectPacket(onChannel0, "member").Serialize(*staticKeys))));
  ASSERT_TRUE(b.recorder->WaitForEvent("peer connected 0 member"));
  auto intruder = Promoted("intruder");
  for (int round = 0; round < 3; ++round) deep(*intruder, ErrorPacket::kId);
  deep(*member, ErrorPacket::kId);
  member->Send(member->Frame(DeviceDataPacket(
      onChannel0, DeviceDataPacket(onChannel0, Text("after the deep one")).Serialize(*staticKeys))));
  EXPECT_TRUE(b.recorder->WaitForEvent("device data 0 after the deep one"));
  deviceB->Flush();
  EXPECT_EQ(log->Count("Dropped ErrorPacket from channel 0: its peer is not connected on peer: intruder"), 1u);
  EXPECT_EQ(log->Count("the record holds more than 4096 elements"), 1u);
  EXPECT_FALSE(b.recorder->HasPrefix("device error"));
  EXPECT_TRUE(b.Connections().CheckConnection("member"));
  EXPECT_TRUE(b.Connections().CheckConnection("intruder"));
  for (const auto& line : log->Lines()) EXPECT_LT(line.size(), 4096u) << line.substr(0, 200);
  LayerLog::SetSink(nullptr);
}

// Connections anybody can open, over and over: their lines are written once per address
// and minute, with the count held back; a hello refused by the budget is not written out.
TEST_F(TunnelInputTest, LinesAboutStrangersConnectionsAreRateLimitedPerAddress) {
  auto log = std::make_shared<LogLines>();
  LayerLog::SetSink(log);
  { RawPeer silent(b.ListenAddress(), "silent"); }  // the first connection: it sends nothing
  ASSERT_TRUE(b.recorder->WaitFor([&] { return b.Connections().GetCounts().accepted == 0; }));
  const size_t linesBefore = log->Lines().size();
  constexpr int kConnections = 40;
  // Each answered (until the budget is spent) or refused, and then gone.
  auto churn = [&] {
    {
      RawPeer peer(b.ListenAddress(), "churner");
      peer.Send(peer.Hello(*staticKeys));
      PacketHeader header;
      net::Buffer payload;
      peer.ReadFrame(header, payload);
    }
    ASSERT_TRUE(b.recorder->WaitFor([&] { return b.Connections().GetCounts().accepted == 0; }));
  };
  for (int i = 0; i < kConnections; ++i) churn();
  EXPECT_EQ(log->Count("Received ClientHelloPacket; hostId: churner"), size_t{HandshakeBudget::kCapacity});
  // One line about 127.0.0.1 this minute: the first connection's (which sent nothing).
  EXPECT_EQ(log->Count("Stream disconnect, peer:  (127.0.0.1:"), 1u);
  EXPECT_EQ(log->Count("Stream disconnect, peer: churner"), 0u);
  EXPECT_EQ(log->Count("too many handshakes from it"), 0u);
  const size_t written = log->Lines().size() - linesBefore;
  EXPECT_LT(written, HandshakeBudget::kCapacity * 4u + 8u) << ::testing::PrintToString(log->Lines());
  // A minute later, the next line tells how many were held back.
  b.clock->Advance(60);
  churn();
  EXPECT_EQ(log->Count("more lines like it about 127.0.0.1 were held back since the last one."), 1u);
  LayerLog::SetSink(nullptr);
}

TEST(TunnelSendTest, SendsOutsideTheConnectedStateFailAndSendNothing) {
  LoopbackHost a{"host-a", "127.0.0.2"};
  auto device = a.AddDevice(0);
  auto tunnel = Tunnel::CreateClient(*a.context, "host-b",
                                     {net::SocketAddress::FromText("127.0.0.3", 9), net::SocketAddress::FromText("127.0.0.2", 0)},
                                     device->CreateKeySet());
  int64_t lastSend = tunnel->GetLastSendTime();
  a.clock->Advance(3);
  try {
    tunnel->SendGlobalPacket(Text("too early"));
    FAIL() << "sent in state 0";
  } catch (const net::Exception& exception) {
    EXPECT_EQ(exception.GetMessage(), "Invalid tunnel state: (0, 4).");
  }
  EXPECT_THROW(tunnel->SendHeartbeat(), net::Exception);
  EXPECT_EQ(tunnel->GetLastSendTime(), lastSend);
}

}  // namespace
}  // namespace corvane::orsolo::testing
