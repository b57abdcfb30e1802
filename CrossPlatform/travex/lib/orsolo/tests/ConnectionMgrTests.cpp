// The connection manager under concurrent use: connects, disconnects, shutdowns, sweeps
// and adapter changes from several threads against a live peer on loopback; and its places
// for accepted connections under a flood of idle ones from many addresses.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "CrossPlatform/travex/lib/orsolo/src/DeviceKeySet.h"
#include "CrossPlatform/travex/lib/orsolo/tests/KeylessOpenings.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LogLines.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LoopbackHosts.h"
#include "CrossPlatform/travex/lib/orsolo/tests/RawPeer.h"

namespace corvane::orsolo::testing {
namespace {

TEST(ConnectionMgrTest, SecondInitiateForTheSameKeyOnlyWaits) {
  LoopbackHost a{"host-a", "127.0.0.2"};
  // A peer that accepts and never answers keeps the handshake pending.
  std::vector<int> held;
  auto silent = std::make_unique<net::TcpListener>(
      a.context->GetIoLoop(), net::SocketAddress::FromText("127.0.0.3", 0), [&held](int fd) { held.push_back(fd); });
  auto device = a.AddDevice(0);
  Tunnel::Addresses addresses{silent->GetLocalAddress(), net::SocketAddress::FromText("127.0.0.2", 0)};
  a.Connections().InitiateConnection("host-b", addresses, device->CreateKeySet());
  a.Connections().InitiateConnection("host-b", addresses, device->CreateKeySet());
  EXPECT_EQ(a.Connections().GetCounts().pending, 1u);
  EXPECT_TRUE(a.Connections().IsAlarmRunning());
  EXPECT_EQ(a.Connections().ShutdownConnections().size(), 1u);
  EXPECT_FALSE(a.Connections().IsAlarmRunning());
  EXPECT_TRUE(a.recorder->Events().empty());  // shutting all down tells nobody
  silent.reset();
  a.context.reset();
  for (int fd : held) ::close(fd);
}

TEST(ConnectionMgrTest, ConnectDisconnectAndShutdownStorm) {
  LoopbackHost a{"host-a", "127.0.0.2"};
  LoopbackHost b{"host-b", "127.0.0.3"};
  b.Listen();
  auto deviceA = a.AddDevice(0, b.hostId, 1);
  auto deviceB = b.AddDevice(1, a.hostId, 0);
  std::atomic<bool> stop{false};
  auto loop = [&stop](auto step) {
    return std::thread([&stop, step] {
      for (int i = 0; i < 40 && !stop; ++i) step(i);
    });
  };
  std::vector<std::thread> threads;
  threads.push_back(loop([&](int) {
    try {
      a.ConnectTo(b, deviceA);
    } catch (const net::Exception&) {
    }
  }));
  threads.push_back(loop([&](int i) {
    if (i % 4 == 0) a.Connections().ShutdownConnections();
    a.Connections().ShutdownConnection("host-b", kModelId, kUnitId);
  }));
  threads.push_back(loop([&](int) {
    b.Connections().Alarm();
    a.Connections().Alarm();
    if (auto tunnel = a.Connections().GetConnection("host-b")) {
      try {
        tunnel->SendGlobalPacket(net::Buffer::FromText("storm"));
      } catch (const net::Exception&) {
      }
    }
  }));
  threads.push_back(loop([&](int i) {
    if (i % 8 == 0) deviceA->Disconnect();
    b.Connections().HandleAdapterChanged({"lo", {net::SocketAddress::FromText("127.0.0.9", 0)}, {}}, {"lo", {}, {}});
    deviceB->IsConnectedTo("host-a");
  }));
  for (auto& thread : threads) thread.join();

  // Whatever the storm left, one more connect ends in one tunnel on each side.
  a.Connections().ShutdownConnections();
  b.Connections().ShutdownConnections();
  ASSERT_TRUE(a.recorder->WaitFor([&] {
    auto countsB = b.Connections().GetCounts();
    return a.Connections().GetCounts().pending == 0 && countsB.accepted == 0 && countsB.connected == 0;
  }));
  // The storm's hellos may have spent A's handshake tokens at B (a slow run answers more of
  // them): B's clock moves on until the bucket is full again.
  b.clock->Advance(HandshakeBudget::kCapacity * HandshakeBudget::kRefillSeconds);
  // Sockets the storm left connecting may still hold B's few places for A's address when
  // this try arrives, and B refuses it: as the agent's reconnect does, A tries again once
  // its try has ended.
  a.ConnectTo(b, deviceA);
  ASSERT_TRUE(a.recorder->WaitFor([&] {
    if (a.Connections().CheckConnection("host-b") && b.Connections().CheckConnection("host-a")) return true;
    if (a.Connections().GetCounts().pending == 0 && !a.Connections().CheckConnection("host-b")) a.ConnectTo(b, deviceA);
    return false;
  }));
  EXPECT_EQ(a.Connections().GetCounts().connected, 1u);
  EXPECT_EQ(b.Connections().GetCounts().connected, 1u);
}

// A's kept files lie below a plain file, so each write fails and says so; while it says so
// (still inside the write), another thread asks A's manager what it holds. A manager that
// wrote under its lock would keep that thread waiting until the write returned.
TEST(ConnectionMgrTest, APromotionWritesTheKeptAddressesOutsideTheManagersLock) {
  LoopbackHost a{"host-a", "127.0.0.2"};
  LoopbackHost b{"host-b", "127.0.0.3"};
  b.Listen();
  std::string pattern = (std::filesystem::temp_directory_path() / "orsolo-kept-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  std::ofstream(folder / "plain-file") << "x";
  a.Connections().GetMemberAddresses().KeepIn(folder / "plain-file" / MemberAddressEntry::kFileName);
  a.Connections().GetLastMetAddresses().KeepIn(folder / "plain-file" / LastMetAddressEntry::kFileName);

  class AskingDuringWrites final : public LayerLog::Sink {
   public:
    explicit AskingDuringWrites(ConnectionMgr& connections) : connections_(connections) {}
    void Write(LayerLog::Level level, const char* file, const char* function, unsigned line,
               const std::string& text) override {
      lines.Write(level, file, function, line, text);
      if (text.find("Unable to keep the") == std::string::npos) return;
      // Kept until the sink goes: a question still waiting must not be waited for here.
      auto asked = std::async(std::launch::async, [this] { return connections_.GetCounts().connected; });
      const bool ready = asked.wait_for(corv::testing::patience()) == std::future_status::ready;
      std::lock_guard lock(mutex_);
      answered.push_back(ready);
      questions_.push_back(std::move(asked));
    }
    std::vector<bool> Answered() {
      std::lock_guard lock(mutex_);
      return answered;
    }
    LogLines lines;

   private:
    ConnectionMgr& connections_;
    std::mutex mutex_;
    std::vector<bool> answered;
    std::vector<std::future<size_t>> questions_;
  };
  auto sink = std::make_shared<AskingDuringWrites>(a.Connections());
  LayerLog::SetSink(sink);
  PairDevices(a, 0, b, 1);
  LayerLog::SetSink(nullptr);
  EXPECT_EQ(sink->lines.Count("Unable to keep the member addresses"), 1u);
  EXPECT_EQ(sink->lines.Count("Unable to keep the peer host addresses"), 1u);
  EXPECT_EQ(sink->Answered(), (std::vector<bool>{true, true}));
  EXPECT_EQ(a.Connections().GetLastMetAddresses().Find("host-b"), std::optional<std::string>(b.address));
  std::filesystem::remove_all(folder);
}

// B has met A: their tunnel came up and ended, and A's address is a member's. A raw peer
// finishes its handshake by hand.
class MetPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    b.Listen();
    PairDevices(a, 0, b, 1);
    ASSERT_FALSE(HasFailure());
    // A's tunnel ends; B has met A at its address.
    a.Connections().ShutdownConnections();
    ASSERT_TRUE(b.recorder->WaitForEvent("terminated host-a"));
  }

  // The peer's hello and the rest of its handshake: B promotes its tunnel.
  void FinishHandshake(RawPeer& peer) {
    peer.Send(peer.Hello(*staticKeys));
    PacketHeader header;
    net::Buffer payload;
    ASSERT_TRUE(peer.ReadFrame(header, payload)) << "B closed " << peer.HostId() << "'s connection";
    auto answer = Packet::Get(header, payload, *staticKeys);
    auto* serverHello = dynamic_cast<ServerHelloPacket*>(answer.get());
    ASSERT_NE(serverHello, nullptr);
    peer.Promote(serverHello->buffer);
    EXPECT_TRUE(b.recorder->WaitFor([&] { return b.Connections().CheckConnection(peer.HostId()); }));
  }

  LoopbackHost a{"host-a", "127.0.0.2"};
  LoopbackHost b{"host-b", "127.0.0.3"};
  net::KeySetRef staticKeys = DeviceKeySet::Create(kModelId, kUnitId, kRandom, kPassword);
};

// Idle connections from `sources` addresses, two each, opened in turn (as an attacker
// reopens them while places free up), against a connection that arrived before them and
// has not said its hello yet. The hosts' clocks stand still: no connection times out.
class ConnectionFloodTest : public MetPeerTest, public ::testing::WithParamInterface<size_t> {
 protected:
  // Opens the flood and waits until B has placed, given up or refused every connection.
  void Flood() {
    const size_t before = b.Connections().GetCounts().accepted;
    for (size_t round = 0; round < 2; ++round) {
      for (size_t source = 1; source <= GetParam(); ++source) {
        flood.push_back(std::make_unique<RawPeer>(b.ListenAddress(), "idle", ("127.0.1." + std::to_string(source)).c_str()));
      }
    }
    ASSERT_TRUE(b.recorder->WaitFor([&] {
      auto counts = b.Connections().GetCounts();
      return counts.accepted + counts.evicted + counts.refused == before + flood.size();
    })) << b.Connections().GetCounts().accepted;
    EXPECT_EQ(b.Connections().GetCounts().accepted,
              std::min(before + flood.size(), ConnectionMgr::kMaxAcceptedConnections));
  }

  std::vector<std::unique_ptr<RawPeer>> flood;
};

// A member's connection (from the address B met A at) is never the one given up.
TEST_P(ConnectionFloodTest, AMembersSilentConnectionOutlastsTheFlood) {
  RawPeer member(b.ListenAddress(), "host-a", "127.0.0.2");
  ASSERT_TRUE(b.recorder->WaitFor([&] { return b.Connections().GetCounts().accepted == 1; }));
  ASSERT_NO_FATAL_FAILURE(Flood());
  FinishHandshake(member);
}

INSTANTIATE_TEST_SUITE_P(Sources, ConnectionFloodTest, ::testing::Values(8, 24, 32, 40, 64),
                         [](const auto& info) { return std::to_string(info.param) + "Sources"; });

// A connection made with a plain socket from `local`, which sends `opening` and then
// nothing: what anybody can do without a key.
class KeylessConnection {
 public:
  KeylessConnection(const net::SocketAddress& server, const std::string& local, std::span<const uint8_t> opening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto from = net::SocketAddress::FromText(local, 0);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&from.Get()), sizeof(sockaddr_in)), 0);
    EXPECT_EQ(::connect(fd_, reinterpret_cast<const sockaddr*>(&server.Get()), sizeof(sockaddr_in)), 0);
    if (!opening.empty()) {
      EXPECT_EQ(::send(fd_, opening.data(), opening.size(), MSG_NOSIGNAL), static_cast<ssize_t>(opening.size()));
    }
  }
  ~KeylessConnection() { ::close(fd_); }
  KeylessConnection(const KeylessConnection&) = delete;
  KeylessConnection& operator=(const KeylessConnection&) = delete;

 private:
  int fd_ = -1;
};

// A member's address holds no more waiting places than any other.
TEST_F(MetPeerTest, AMembersAddressHoldsAsFewWaitingConnectionsAsAnyOther) {
  std::vector<std::unique_ptr<KeylessConnection>> held;
  for (size_t i = 0; i <= ConnectionMgr::kMaxPendingPerSource; ++i) {
    held.push_back(std::make_unique<KeylessConnection>(b.ListenAddress(), a.address, std::span<const uint8_t>{}));
  }
  ASSERT_TRUE(b.recorder->WaitFor([&] { return b.Connections().GetCounts().refused == 1; }));
  EXPECT_EQ(b.Connections().GetCounts().accepted, ConnectionMgr::kMaxPendingPerSource);
}

// Eight addresses fill every place for accepted connections, each with as many as one
// address may hold, on B's fake clock (none times out), as keyless senders can: silent, or
// with a hello's header and nothing more. A connection counts as greeted only once its
// whole hello opened with a device's keys, so these are given up in turn for newcomers that
// finish their handshakes: the peer B met before (A, from its address) and a peer B never
// met (C, its first pairing).
struct KeylessFloodCase {
  const char* name;
  bool helloHeader;
};

class KeylessFloodTest : public MetPeerTest, public ::testing::WithParamInterface<KeylessFloodCase> {
 protected:
  static constexpr size_t kSources = 8;

  void Fill() {
    const std::vector<uint8_t> opening = GetParam().helloHeader ? HelloHeader() : std::vector<uint8_t>{};
    for (size_t round = 0; round < ConnectionMgr::kMaxPendingPerSource; ++round) {
      for (size_t source = 1; source <= kSources; ++source) {
        keyless.push_back(
            std::make_unique<KeylessConnection>(b.ListenAddress(), "127.0.1." + std::to_string(source), opening));
      }
    }
    ASSERT_EQ(keyless.size(), ConnectionMgr::kMaxAcceptedConnections);
    ASSERT_TRUE(b.recorder->WaitFor(
        [&] { return b.Connections().GetCounts().accepted == ConnectionMgr::kMaxAcceptedConnections; }));
  }

  std::vector<std::unique_ptr<KeylessConnection>> keyless;
};

TEST_P(KeylessFloodTest, KeylessConnectionsHoldNoPlaceAgainstThePairedPeerOrANewOne) {
  ASSERT_NO_FATAL_FAILURE(Fill());
  EXPECT_EQ(b.Connections().GetCounts().greeted, 0u);
  // Both connect before either says hello: each takes a keyless connection's place.
  RawPeer paired(b.ListenAddress(), "host-a", "127.0.0.2");
  RawPeer newcomer(b.ListenAddress(), "host-c", "127.0.0.4");
  ASSERT_TRUE(b.recorder->WaitFor([&] { return b.Connections().GetCounts().evicted == 2; }));
  EXPECT_EQ(b.Connections().GetCounts().refused, 0u);
  FinishHandshake(paired);
  FinishHandshake(newcomer);
}

INSTANTIATE_TEST_SUITE_P(Openings, KeylessFloodTest,
                         ::testing::Values(KeylessFloodCase{"Silent", false}, KeylessFloodCase{"HelloHeader", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::orsolo::testing
