// The connection manager under concurrent use: connects, disconnects, shutdowns, sweeps
// and adapter changes from several threads against a live peer on loopback.

#include <gtest/gtest.h>

#include <thread>

#include "CrossPlatform/travex/lib/orsolo/tests/LoopbackHosts.h"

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

}  // namespace
}  // namespace corvane::orsolo::testing
