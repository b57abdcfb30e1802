// Broadcast discovery and the discovery manager between host contexts on 127.0.0.N whose
// datagrams travel on an in-memory bus (its broadcast reaches every member, the sender
// too), on fake wall clocks and a sleeper that does not wait.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/SendingTimes.h"
#include "CrossPlatform/travex/lib/orsolo/src/BroadcastDiscovery.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryPackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/MemberAddresses.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreDiscovery.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LogLines.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LoopbackHosts.h"
#include "Platform/net/Exception.h"
#include "testing/FileModes.h"

namespace corvane::orsolo {
namespace {

using testing::LogLines;
using testing::LoopbackHost;

constexpr int64_t kWindow = GlobalInfo::kDefaultDiscoveryTimeWindow;
// A member of the bus that is no host context: the test speaks for it.
constexpr const char* kStranger = "127.0.0.9";


// Sleeps recorded, none waited for.
class RecordingSleeper {
 public:
  HostContext::Sleeper Get() {
    return [this](std::chrono::milliseconds duration, const std::function<bool()>&) {
      std::lock_guard lock(mutex_);
      sleeps_.push_back(duration);
    };
  }
  std::vector<std::chrono::milliseconds> Sleeps() {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::chrono::milliseconds> sleeps_;
};

// A beacon of body version 1: no port and no times.
class VersionOneBeacon final : public Packet {
 public:
  VersionOneBeacon(DeviceTriple device, std::string hostId, bool force)
      : device_(device), hostId_(std::move(hostId)), force_(force) {}
  uint32_t GetId() const override { return BeaconPacket::kId; }
  uint32_t GetVersion() const override { return 1; }
  uint32_t GetSize() const override { return DeviceTriple::kSize + 4 + static_cast<uint32_t>(hostId_.size()) + 1; }
  void Read(net::Buffer&, uint32_t) override {}
  void Write(net::Buffer& buffer) const override {
    device_.Write(buffer);
    buffer.WriteString(hostId_);
    buffer.WriteBool(force_);
  }

 private:
  DeviceTriple device_;
  std::string hostId_;
  bool force_;
};

BeaconPacket BeaconAt(const Device& device, uint32_t channel, const std::string& hostId, bool force, int64_t age,
                      int64_t now) {
  return BeaconPacket(DeviceTriple{device.GetId(), device.GetSerialNumber(), channel}, hostId, force,
                      BroadcastDiscovery::kPort, now + age, now);
}

class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LayerLog::SetSink(log);
    for (auto* host : {&a, &b, &c}) {
      host->context->SetSleeper(sleeper.Get());
      GlobalInfo::Settings settings = host->context->GetGlobalInfo().Get();
      settings.discoveryMgrPort = 0;  // the system picks; the manager stores it
      settings.discoveries = {true, false};
      host->context->GetGlobalInfo().Set(settings);
    }
  }
  void TearDown() override { LayerLog::SetSink(nullptr); }

  void StartDiscovery(LoopbackHost& host) {
    host.context->GetDiscoveries().RegisterDiscoveries();
    host.context->GetDiscoveryMgr().Start(1, std::chrono::seconds(1));
    host.context->GetDiscoveryMgr().Flush();
    ASSERT_TRUE(host.context->GetBroadcastDiscovery().IsStarted());
  }
  void FlushDatagrams() {
    for (auto* host : {&a, &b, &c}) host->context->GetBroadcastDiscovery().Flush();
  }

  // A datagram from the stranger to `host`'s broadcast socket.
  void SendFromStranger(const net::Buffer& frame, uint16_t fromPort = 40999) {
    stranger.Send(net::SocketAddress::FromText(kStranger, fromPort),
                  bus->GetBroadcastAddress().WithPort(BroadcastDiscovery::kPort), frame.Readable());
    FlushDatagrams();
  }
  // Datagrams the hosts sent to the stranger.
  size_t PingsToStranger() const {
    size_t count = 0;
    for (const auto& datagram : bus->Captured()) {
      if (datagram.to.GetAddressText() == kStranger) ++count;
    }
    return count;
  }
  net::Buffer Frame(const std::shared_ptr<Device>& device, const Packet& packet) {
    return packet.Serialize(*device->GetKeySet());
  }

  std::shared_ptr<LogLines> log = std::make_shared<LogLines>();
  RecordingSleeper sleeper;
  std::shared_ptr<net::MemoryDatagramBus> bus = std::make_shared<net::MemoryDatagramBus>();
  LoopbackHost a{"host-a", "127.0.0.2", bus};
  LoopbackHost b{"host-b", "127.0.0.3", bus};
  LoopbackHost c{"host-c", "127.0.0.4", bus};
  net::MemoryDatagrams stranger{bus, net::SocketAddress::FromText(kStranger, 0)};
};

TEST_F(DiscoveryTest, ThreeHostsOfADeviceFindEachOtherAndTheLowerChannelsOpenTheTunnels) {
  auto deviceA = a.AddDevice(0);
  auto deviceB = b.AddDevice(1);
  auto deviceC = c.AddDevice(2);
  for (auto* host : {&a, &b, &c}) StartDiscovery(*host);
  a.context->GetDiscoveryMgr().InitiateDiscovery(deviceA, 1, std::chrono::seconds(1), true);
  a.context->GetDiscoveryMgr().Flush();

  EXPECT_TRUE(a.recorder->WaitForEvent("peer connected 1 host-b"));
  EXPECT_TRUE(a.recorder->WaitForEvent("peer connected 2 host-c"));
  EXPECT_TRUE(b.recorder->WaitForEvent("peer connected 0 host-a"));
  EXPECT_TRUE(b.recorder->WaitForEvent("peer connected 2 host-c"));
  EXPECT_TRUE(c.recorder->WaitForEvent("peer connected 0 host-a"));
  EXPECT_TRUE(c.recorder->WaitForEvent("peer connected 1 host-b"));
  // The lower channel opened each tunnel.
  EXPECT_TRUE(a.recorder->Has("established host-b initiated"));
  EXPECT_TRUE(a.recorder->Has("established host-c initiated"));
  EXPECT_TRUE(b.recorder->Has("established host-c initiated"));
  EXPECT_TRUE(c.recorder->Has("established host-a accepted"));
  // A took the others' channels over by force, and so did they.
  EXPECT_TRUE(a.recorder->Has("peer discovered 1 host-b"));
  EXPECT_TRUE(c.recorder->Has("peer discovered 0 host-a"));
  EXPECT_EQ(a.recorder->Count("begin discovery forced"), 1u);
  EXPECT_EQ(a.recorder->Count("end discovery forced"), 1u);
  EXPECT_EQ(deviceB->GetPeerHostId(0), "host-a");
  EXPECT_GT(log->Count("Not responding to BeaconPacket"), 0u);  // each host hears its own beacon
}

TEST_F(DiscoveryTest, WithoutForceOnlyTheRecordedPeerIsAnswered) {
  auto deviceA = a.AddDevice(0, "host-b", 1);
  auto deviceB = b.AddDevice(1, "host-a", 0);
  auto deviceC = c.AddDevice(2);  // knows nobody, and nobody knows it
  for (auto* host : {&a, &b, &c}) StartDiscovery(*host);
  a.context->GetDiscoveryMgr().InitiateDiscovery(deviceA, 1, std::chrono::seconds(1), false);
  EXPECT_TRUE(a.recorder->WaitForEvent("peer connected 1 host-b"));
  EXPECT_TRUE(b.recorder->WaitForEvent("peer connected 0 host-a"));
  FlushDatagrams();
  EXPECT_FALSE(c.recorder->HasPrefix("peer connected"));
  EXPECT_FALSE(a.recorder->HasPrefix("peer discovered"));
}

// What B (paired on channel 1, last connected 50 s ago) does with one datagram.
struct DatagramCase {
  const char* name;
  std::function<std::unique_ptr<Packet>(const Device&)> packet;
  size_t pings;        // answers to the stranger
  bool disabled;       // B's device ends disabled
  const char* logged;  // a log line it leaves, or null
  bool otherKeys = false;  // protected with another device's keys
};

void PrintTo(const DatagramCase& datagramCase, std::ostream* out) { *out << datagramCase.name; }

class BeaconTableTest : public DiscoveryTest, public ::testing::WithParamInterface<DatagramCase> {};

TEST_P(BeaconTableTest, AnswersAsTheRulesSay) {
  const DatagramCase& datagramCase = GetParam();
  auto device = b.AddDevice(1);
  device->SetLastConnectTime(b.clock->Now() - 50);
  StartDiscovery(b);
  auto keys = datagramCase.otherKeys
                  ? Device::Create(*b.context, device->GetId(), device->GetSerialNumber(), 2, {0x01, 0x02}, "another")
                        ->GetKeySet()
                  : device->GetKeySet();
  SendFromStranger(datagramCase.packet(*device)->Serialize(*keys));
  EXPECT_EQ(PingsToStranger(), datagramCase.pings);
  EXPECT_EQ(device->IsEnabled(), !datagramCase.disabled);
  if (datagramCase.logged) {
    EXPECT_EQ(log->Count(datagramCase.logged), 1u);
  }
}

// A beacon of `hostId` on `channel` whose sender connected to the device `age` seconds
// before it sent it (times on a clock at 0).
std::function<std::unique_ptr<Packet>(const Device&)> Beacon(uint32_t channel, const char* hostId, bool force,
                                                             int64_t age) {
  return [=](const Device& device) {
    return std::make_unique<BeaconPacket>(DeviceTriple{device.GetId(), device.GetSerialNumber(), channel}, hostId,
                                          force, BroadcastDiscovery::kPort, age, 0);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Broadcast, BeaconTableTest,
    ::testing::Values(
        DatagramCase{"ForcedBeaconOnAnotherChannelIsPinged", Beacon(2, "host-c", true, -10), 1, false,
                     "Unicasting PingPacket: (45122, 439041101, 1), hostId: host-c"},
        DatagramCase{"UnforcedBeaconFromAnUnknownHostGetsNoPing", Beacon(2, "host-c", false, -10), 0, false, nullptr},
        DatagramCase{"OwnBeaconIsIgnored", Beacon(1, "host-b", true, 0), 0, false,
                     "Not responding to BeaconPacket for device: (45122, 439041101, 1), hostId: host-b"},
        DatagramCase{"NewerBeaconOnTheSameChannelDisables", Beacon(1, "host-c", true, -10), 0, true, nullptr},
        DatagramCase{"OlderBeaconOnTheSameChannelChangesNothing", Beacon(1, "host-c", true, -100), 0, false, nullptr},
        DatagramCase{"VersionOneBeaconHasZeroTimesSoItCountsAsNow",
                     [](const Device& d) { return std::make_unique<VersionOneBeacon>(d.GetTriple(), "host-c", true); },
                     0, true, "ping port 0, beaconLastConnect: 0"},
        DatagramCase{"BeaconOnChannelThreeIsMalformed", Beacon(3, "host-c", true, -10), 0, false,
                     "Malformed BeaconPacket for device: (45122, 439041101, 3)"},
        DatagramCase{"PingOnItsOwnChannelIsDropped",
                     [](const Device& d) { return std::make_unique<PingPacket>(d.GetTriple(), "host-c", true, 1, 0, 0); },
                     0, false, nullptr},
        DatagramCase{"OtherDevicesKeysOpenNothing", Beacon(2, "host-c", true, -10), 0, false,
                     "UDP packet not handled, from: 127.0.0.9:40999", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiscoveryTest, PingWithConnectPortZeroConnectsToItsSourcePort) {
  auto deviceB = b.AddDevice(1);
  c.AddDevice(2);
  c.Listen();
  StartDiscovery(b);
  // "host-c" speaks through the stranger's address, from its listening port.
  PingPacket ping(DeviceTriple{deviceB->GetId(), deviceB->GetSerialNumber(), 2}, "host-c", true, 0, 0, 0);
  c.adapters->Set({{"lo", {net::SocketAddress::FromText(c.address, 0)}, {}}});
  bus->Deliver(c.ListenAddress(), net::SocketAddress::FromText(b.address, BroadcastDiscovery::kPort),
               Frame(deviceB, ping).Readable());
  b.context->GetBroadcastDiscovery().Flush();
  EXPECT_TRUE(b.recorder->WaitForEvent("established host-c initiated"));
  EXPECT_TRUE(b.recorder->Has("peer discovered 2 host-c"));
  EXPECT_EQ(log->Count("Initiating connection: (45122, 439041101, 2), hostId: host-c, from: 127.0.0.4:" +
                       std::to_string(c.ListenAddress().GetPort())),
            1u);
}

// The sender's clock may stand any distance from the receiver's: its ping is taken (its
// connect time translated into the receiver's clock) and the very same datagram again is
// dropped as one taken before.
TEST_F(DiscoveryTest, PingsFromClocksAnyDistanceAwayAreTakenOnceEach) {
  auto device = b.AddDevice(1);
  device->SetPeerHostId(0, "host-c");
  StartDiscovery(b);
  const int64_t offsets[] = {-7200, -3601, 0, 3601, 7200};
  size_t taken = 0;
  for (int64_t offset : offsets) {
    SCOPED_TRACE(offset);
    const int64_t senderNow = b.clock->Now() + offset;
    // Channel 0 is below B's: the sender opens the tunnel, B only records it.
    PingPacket ping(DeviceTriple{device->GetId(), device->GetSerialNumber(), 0}, "host-c", false, 0, senderNow - 10,
                    senderNow);
    net::Buffer frame = Frame(device, ping);
    SendFromStranger(frame);
    EXPECT_EQ(log->Count("Received PingPacket"), ++taken);
    EXPECT_EQ(device->GetPeerLastConnectTime(0), b.clock->Now() - 10);
    SendFromStranger(frame);
    EXPECT_EQ(log->Count("Received PingPacket"), taken);
    EXPECT_EQ(log->Count("Refused a discovery datagram from 127.0.0.9 that was taken before."), taken);
    // On to the next drop line of the sender (one a minute).
    b.clock->Advance(DatagramReplayGuard::kRefusalLogInterval);
  }
}

// A ping whose sender is B's recorded peer on channel 0 (below B's channel 1: B only
// records it), sent by the test from the stranger's address as a captured one would be.
PingPacket RecordedPeersPing(const Device& device, int64_t senderNow) {
  return PingPacket(DeviceTriple{device.GetId(), device.GetSerialNumber(), 0}, "host-c", false, 0, senderNow - 10,
                    senderNow);
}

// The captured ping extended by one 16-byte block, its size word raised to match: with
// CBC only the appended block decrypts to noise, and its padding passes now and then.
// Such copies are refused, and none is a new ping; the test counts the copies that
// decrypt, so that it reaches them.
TEST_F(DiscoveryTest, ACapturedPingExtendedByABlockIsNeverANewOne) {
  auto device = b.AddDevice(1, "host-c", 0);
  StartDiscovery(b);
  const net::Buffer frame = Frame(device, RecordedPeersPing(*device, b.clock->Now()));
  SendFromStranger(frame);
  ASSERT_EQ(log->Count("Received PingPacket"), 1u);
  std::mt19937 random(115);
  std::uniform_int_distribution<int> byte(0, 255);
  size_t decrypted = 0;
  for (int copy = 0; copy < 1500; ++copy) {
    std::vector<uint8_t> bytes(frame.Readable().begin(), frame.Readable().end());
    for (int i = 0; i < 16; ++i) bytes.push_back(static_cast<uint8_t>(byte(random)));
    const uint32_t payloadSize = static_cast<uint32_t>(bytes.size() - PacketHeader::kSize);
    for (int i = 0; i < 4; ++i) bytes[20 + i] = static_cast<uint8_t>(payloadSize >> (24 - 8 * i));
    try {
      device->GetKeySet()->GetSymmetricKey().Decrypt(std::span(bytes).subspan(PacketHeader::kSize));
      ++decrypted;
    } catch (const net::Exception&) {
    }
    SendFromStranger(net::Buffer::FromBytes(bytes));
  }
  EXPECT_GT(decrypted, 0u);
  EXPECT_EQ(log->Count("Received PingPacket"), 1u);
  EXPECT_EQ(device->GetPeerLastConnectTime(0), b.clock->Now() - 10);
}

// Any ping may be a captured one sent again. One taken (the first; the same again a second
// later is dropped by the guard, and once the guard has forgotten it, as no newer than the
// one taken) records the peer's connect time as ever but makes its source address no
// member's: that takes a handshake with the device's keys.
TEST_F(DiscoveryTest, APingTakenAtAnyDelayGivesItsSourceNoStanding) {
  auto device = b.AddDevice(1, "host-c", 0);
  StartDiscovery(b);
  const net::Buffer frame = Frame(device, RecordedPeersPing(*device, b.clock->Now()));
  const struct {
    int64_t after;  // seconds after the one before
    size_t received;
  } sends[] = {{0, 1}, {1, 1}, {kWindow, 1}};
  for (const auto& send : sends) {
    b.clock->Advance(send.after);
    SendFromStranger(frame);
    EXPECT_EQ(log->Count("Received PingPacket"), send.received) << send.after;
    EXPECT_FALSE(b.Connections().GetMemberAddresses().Holds(kStranger)) << send.after;
  }
}

// B's clock steps back 100 s (restarted with its clock corrected): its ping sent at T-100,
// after one at T was taken, changes nothing, is said once at warning level, and brings A's
// tunnel to where B was last met, never to where the datagram came from; B pairs again.
// Once connected, the next such ping starts nothing.
TEST_F(DiscoveryTest, APingOfAPeerWhoseClockSteppedBackConnectsOnlyWhereThePeerWasLastMet) {
  b.Listen();
  auto [deviceA, deviceB] = testing::PairDevices(a, 0, b, 1);
  ASSERT_FALSE(HasFailure());
  StartDiscovery(a);
  const uint16_t port = b.ListenAddress().GetPort();
  const int64_t sent = b.clock->Now();
  auto pingAt = [&](int64_t sendingTime) {
    bus->Deliver(net::SocketAddress::FromText(kStranger, BroadcastDiscovery::kPort),
                 net::SocketAddress::FromText(a.address, BroadcastDiscovery::kPort),
                 Frame(deviceB, PingPacket(DeviceTriple{deviceB->GetId(), deviceB->GetSerialNumber(), 1}, "host-b",
                                           false, port, sendingTime - 5, sendingTime))
                     .Readable());
    a.context->GetBroadcastDiscovery().Flush();
  };
  pingAt(sent);
  ASSERT_EQ(log->Count("Received PingPacket: (45122, 439041101, 1), hostId: host-b"), 1u);
  const int64_t peerLastConnect = deviceA->GetPeerLastConnectTime(1);

  b.Connections().ShutdownConnections();
  ASSERT_TRUE(a.recorder->WaitForEvent("peer disconnected 1 host-b"));
  pingAt(sent - 100);
  EXPECT_EQ(log->Count("2 PingPacket of host host-b sent at " + std::to_string(sent - 100) +
                       " is not newer than one taken before: ignored."),
            1u);
  EXPECT_EQ(log->Count("Received PingPacket: (45122, 439041101, 1), hostId: host-b"), 1u);
  EXPECT_EQ(deviceA->GetPeerLastConnectTime(1), peerLastConnect);
  EXPECT_EQ(log->Count("Initiating connection where host host-b was last met: (45122, 439041101, 1), to: " + b.address +
                       ":" + std::to_string(port)),
            1u);
  ASSERT_TRUE(a.recorder->WaitFor([&] { return a.recorder->Count("peer connected 1 host-b") == 2; }));
  EXPECT_EQ(log->Count("Initiating connection host-b (" + std::string(kStranger)), 0u);

  pingAt(sent - 99);
  EXPECT_EQ(log->Count("4 PingPacket of host host-b sent at " + std::to_string(sent - 99)), 1u);
  EXPECT_EQ(log->Count("is not newer than one taken before"), 2u);
  EXPECT_EQ(log->Count("Initiating connection where host host-b was last met"), 1u);
}

// B's clock stepped back an hour and B moved (A met it at 192.0.2.7, an address no
// loopback host answers at; it is at its own address now): every ping of B is no newer than one A took, and where B was last met
// nobody answers. A's own pass, forced from the window or the recovery's, is answered by
// B's ping from where B is: A tries it there, the tunnel's handshake pairs them, and B is
// last met there from then on.
class SteppedBackPeerTest : public DiscoveryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SteppedBackPeerTest, APeerThatMovedPairsInThisHostsOwnPass) {
  const bool forced = GetParam();
  auto deviceA = a.AddDevice(0, "host-b", 1);
  auto deviceB = b.AddDevice(1, "host-a", 0);
  a.Connections().GetLastMetAddresses().Note("host-b", "192.0.2.7");
  a.context->GetPingSendingTimes().TakeNewer("host-b", deviceA->GetId(), deviceA->GetSerialNumber(),
                                             b.clock->Now() + 3600);
  // A's pass lasts until the test lets it end.
  std::atomic<bool> passMayEnd{false};
  a.context->SetSleeper([&](std::chrono::milliseconds, const std::function<bool()>& interrupted) {
    const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
    while (!passMayEnd && !interrupted() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  });
  StartDiscovery(a);
  StartDiscovery(b);

  a.context->GetDiscoveryMgr().InitiateDiscovery(deviceA, 1, std::chrono::seconds(1), forced);
  EXPECT_TRUE(a.recorder->WaitForEvent("peer connected 1 host-b"));
  EXPECT_TRUE(b.recorder->WaitForEvent("peer connected 0 host-a"));
  passMayEnd = true;
  EXPECT_TRUE(a.recorder->WaitForEvent(forced ? "end discovery forced" : "end discovery"));
  EXPECT_EQ(log->Count("2 PingPacket of host host-b sent at " + std::to_string(b.clock->Now())), 1u);
  EXPECT_EQ(log->Count("Initiating connection where host host-b was last met: (45122, 439041101, 1), to: 192.0.2.7:"),
            1u);
  EXPECT_EQ(log->Count("Initiating connection where host host-b answered this host's discovery: (45122, 439041101, "
                       "1), to: " +
                       b.address + ":"),
            1u);
  EXPECT_EQ(a.Connections().GetLastMetAddresses().Find("host-b"), std::optional<std::string>(b.address));
  EXPECT_TRUE(a.Connections().GetMemberAddresses().Holds(b.address));
}

INSTANTIATE_TEST_SUITE_P(Passes, SteppedBackPeerTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Forced" : "Recovery"; });

// A not-newer ping gives a replayer nothing where its host was never met, where its host is
// not the channel's peer, or where the peer opens the tunnels.
TEST_F(DiscoveryTest, ANotNewerPingStartsNothingWithoutAPlaceWhereItsPeerWasMet) {
  StartDiscovery(a);
  StartDiscovery(b);
  const struct {
    const char* name;
    LoopbackHost& receiver;
    uint32_t channel;      // the receiver's
    uint32_t pingChannel;  // the sender's
    const char* peer;      // the receiver's peer on the sender's channel
    bool met;              // whether the receiver met host-c before
  } cases[] = {
      {"never met", a, 0, 1, "host-c", false},
      {"another host's channel", a, 0, 2, "host-d", true},
      {"the peer opens the tunnels", b, 2, 1, "host-c", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto device = c.receiver.AddDevice(c.channel, c.peer, c.pingChannel);
    if (c.met) c.receiver.Connections().GetLastMetAddresses().Note("host-c", "127.0.0.4");
    const int64_t now = c.receiver.clock->Now();
    auto ping = [&](int64_t sendingTime) {
      return Frame(device, PingPacket(DeviceTriple{device->GetId(), device->GetSerialNumber(), c.pingChannel}, "host-c",
                                      false, 4711, sendingTime - 5, sendingTime));
    };
    c.receiver.context->GetPingSendingTimes().TakeNewer("host-c", device->GetId(), device->GetSerialNumber(), now);
    bus->Deliver(net::SocketAddress::FromText(kStranger, BroadcastDiscovery::kPort),
                 net::SocketAddress::FromText(c.receiver.address, BroadcastDiscovery::kPort),
                 ping(now - 100).Readable());
    c.receiver.context->GetBroadcastDiscovery().Flush();
    EXPECT_EQ(log->Count("Initiating connection"), 0u);
    EXPECT_EQ(c.receiver.Connections().GetCounts().pending, 0u);
    c.receiver.context->GetDeviceMgr().DeleteDevice(device->GetId(), device->GetSerialNumber());
  }
  EXPECT_EQ(log->Count("2 PingPacket of host host-c"), 2u);  // once per receiving host
}

// A forced ping naming another host, however recent it says its connection is, leaves the
// peer of a channel whose tunnel is live; once the tunnel has ended, the rules of the
// forced take-over apply again.
TEST_F(DiscoveryTest, AForcedPingLeavesTheLiveChannelsPeer) {
  b.Listen();
  auto [deviceA, deviceB] = testing::PairDevices(a, 0, b, 1);
  ASSERT_FALSE(HasFailure());
  StartDiscovery(b);
  auto forced = [&](const std::string& hostId) {
    const int64_t now = b.clock->Now();
    return Frame(deviceB, PingPacket(DeviceTriple{deviceB->GetId(), deviceB->GetSerialNumber(), 0}, hostId, true, 0,
                                     now, now));
  };
  SendFromStranger(forced("host-c"));
  EXPECT_EQ(log->Count("Ignoring PingPacket for a connected channel: (45122, 439041101, 0), hostId: host-c"), 1u);
  EXPECT_EQ(deviceB->GetPeerHostId(0), "host-a");
  EXPECT_FALSE(b.recorder->Has("peer discovered 0 host-c"));
  a.Connections().ShutdownConnections();
  ASSERT_TRUE(b.recorder->WaitForEvent("peer disconnected 0 host-a"));
  SendFromStranger(forced("host-d"));
  EXPECT_EQ(deviceB->GetPeerHostId(0), "host-d");
  EXPECT_TRUE(b.recorder->Has("peer discovered 0 host-d"));
}

// An initiation carries no time and goes out alike at every try: its copies of one second
// are one, and the next try's is answered again.
TEST_F(DiscoveryTest, AnInitiationIsTakenOncePerTry) {
  auto device = b.AddDevice(1);
  StartDiscovery(b);
  net::Buffer frame = Frame(device, InitiateDiscoveryPacket(DeviceTriple{device->GetId(), device->GetSerialNumber(), 2}, true));
  SendFromStranger(frame);
  SendFromStranger(frame);
  EXPECT_EQ(log->Count("Received InitiateDiscoveryPacket"), 1u);
  EXPECT_EQ(log->Count("that was taken before"), 1u);
  b.clock->Advance(DatagramDiscovery::kInitiationMemory);
  SendFromStranger(frame);
  EXPECT_EQ(log->Count("Received InitiateDiscoveryPacket"), 2u);
}

TEST_F(DiscoveryTest, TheSameDatagramOverTwoAdaptersOrRelabelledIsHandledOnce) {
  auto device = b.AddDevice(1);
  StartDiscovery(b);
  net::Buffer frame = Frame(device, BeaconAt(*device, 2, "host-c", true, -10, b.clock->Now()));
  SendFromStranger(frame);
  SendFromStranger(frame);
  EXPECT_EQ(PingsToStranger(), 1u);
  EXPECT_EQ(log->Count("that was taken before"), 1u);
  // The same payload under the header of a ping (of channel 2, not B's) is the same datagram
  // (its drop line held back: one per sender and minute).
  std::vector<uint8_t> bytes(frame.Readable().begin(), frame.Readable().end());
  bytes[11] = static_cast<uint8_t>(PingPacket::kId);
  SendFromStranger(net::Buffer::FromBytes(bytes));
  EXPECT_EQ(log->Count("Received PingPacket"), 0u);
  EXPECT_EQ(PingsToStranger(), 1u);
  // Remembered for the window from its arrival: the same beacon a window later is taken again.
  b.clock->Advance(kWindow - 1);
  SendFromStranger(frame);
  EXPECT_EQ(PingsToStranger(), 1u);
  b.clock->Advance(1);
  SendFromStranger(frame);
  EXPECT_EQ(PingsToStranger(), 2u);
}

TEST_F(DiscoveryTest, ACapturedBeaconSentAgainIsRefusedAndTheDeviceStaysEnabled) {
  auto device = b.AddDevice(1);
  device->SetLastConnectTime(b.clock->Now() - 50);
  StartDiscovery(b);
  // Another host on B's channel, which connected 100 s before it sent this: older than B.
  net::Buffer captured = Frame(device, BeaconAt(*device, 1, "host-c", false, -100, b.clock->Now()));
  SendFromStranger(captured);
  EXPECT_TRUE(device->IsEnabled());
  // Sent again a minute later, it would say "100 s ago", now later than B's own connect.
  b.clock->Advance(60);
  SendFromStranger(captured);
  EXPECT_TRUE(device->IsEnabled());
  // Remembered for the whole window from its arrival.
  b.clock->Advance(kWindow - 60 - 1);
  SendFromStranger(captured);
  EXPECT_TRUE(device->IsEnabled());
  EXPECT_EQ(log->Count("that was taken before"), 2u);
  // Relabelled as a ping, it is one of B's own channel: dropped.
  std::vector<uint8_t> bytes(captured.Readable().begin(), captured.Readable().end());
  bytes[11] = static_cast<uint8_t>(PingPacket::kId);
  SendFromStranger(net::Buffer::FromBytes(bytes));
  EXPECT_EQ(log->Count("Received PingPacket"), 0u);
  EXPECT_TRUE(device->IsEnabled());
}

// A beacon of host C on B's channel, captured as it went out and sent again by somebody
// without keys. Taken when it was new, it said that C connected 50 s before it, as long
// ago as B did; held back, it says the same of a later moment. Whatever the delay (the
// copy over the other discovery method a second later, over the same one once its guard
// has forgotten it, or to B restarted with the state it kept), it disables nothing. C's
// clock stands two hours ahead of B's: its next beacon, after it connected again, does
// disable B.
struct BeaconReplayCase {
  const char* name;
  int64_t delay;       // seconds on B's clock before the copy comes
  bool otherMethod;    // it comes to the peer-address store method's socket
  bool restart;        // B was restarted before it, with what it kept
};

void PrintTo(const BeaconReplayCase& replayCase, std::ostream* out) { *out << replayCase.name; }

// Hosts that keep their state in a folder of their own, as the application has them.
class StateFolderTest : public DiscoveryTest {
 protected:
  void SetUp() override {
    DiscoveryTest::SetUp();
    char pattern[] = "/tmp/orsolo-state-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    DiscoveryTest::TearDown();
  }
  // B's place taken by `restarted` (B's settings, its clock where B's stands); B no longer
  // hears the bus's broadcasts.
  void Restart(LoopbackHost& restarted) {
    b.context->GetBroadcastDiscovery().Stop();
    restarted.context->SetSleeper(sleeper.Get());
    restarted.context->GetGlobalInfo().Set(b.context->GetGlobalInfo().Get());
    restarted.clock->Advance(b.clock->Now() - restarted.clock->Now());
  }

  std::filesystem::path folder;
};

class BeaconReplayTest : public StateFolderTest, public ::testing::WithParamInterface<BeaconReplayCase> {
 protected:
  // B's layer as the application brings it up: its beacon times kept in the folder.
  std::shared_ptr<Device> BringUp(LoopbackHost& host) {
    host.context->KeepStateIn(folder);
    auto device = host.AddDevice(1);
    device->SetLastConnectTime(host.clock->Now() - 50);
    StartDiscovery(host);
    return device;
  }
  void Deliver(LoopbackHost& host, const net::Buffer& frame, bool otherMethod) {
    const net::SocketAddress from = net::SocketAddress::FromText(kStranger, 40999);
    if (otherMethod) {
      const net::SocketAddress to = net::SocketAddress::FromText(host.address, GlobalInfo::kDefaultNodeStoreDiscoveryPort);
      host.context->GetNodeStoreDiscovery().HandleUDPSocketReadMsg({net::Buffer::FromBytes(frame.Readable()), from, to});
      host.context->GetNodeStoreDiscovery().Flush();
    } else {
      bus->Deliver(from, bus->GetBroadcastAddress().WithPort(BroadcastDiscovery::kPort), frame.Readable());
      host.context->GetBroadcastDiscovery().Flush();
    }
  }
};

TEST_P(BeaconReplayTest, ACopyAtAnyDelayDisablesNothingAndTheSendersNextBeaconDoes) {
  const BeaconReplayCase& replayCase = GetParam();
  auto device = BringUp(b);
  int64_t senderNow = b.clock->Now() + 7200;
  auto beacon = [&](int64_t age) {
    return Frame(device, BeaconPacket(DeviceTriple{device->GetId(), device->GetSerialNumber(), 1}, "host-c", false,
                                      BroadcastDiscovery::kPort, senderNow + age, senderNow));
  };
  const net::Buffer captured = beacon(-50);
  Deliver(b, captured, false);
  ASSERT_EQ(log->Count("Received BeaconPacket"), 1u);
  ASSERT_TRUE(device->IsEnabled());
  EXPECT_EQ(corv::testing::permissionBits(folder / SendingTimes::kBeaconFileName), 0600);

  LoopbackHost restarted{"host-b", "127.0.0.5", bus};
  LoopbackHost& receiver = replayCase.restart ? restarted : b;
  std::shared_ptr<Device> receiverDevice = device;
  if (replayCase.restart) {
    Restart(restarted);
    receiverDevice = BringUp(restarted);
  }
  receiver.clock->Advance(replayCase.delay);
  senderNow += replayCase.delay;
  Deliver(receiver, captured, replayCase.otherMethod);
  EXPECT_EQ(log->Count("Received BeaconPacket"), 2u) << "the copy reaches the beacon's test";
  EXPECT_TRUE(receiverDevice->IsEnabled());
  EXPECT_FALSE(receiver.recorder->Has("disabled"));
  EXPECT_EQ(log->Count("BeaconPacket of host host-c sent at " + std::to_string(senderNow - replayCase.delay) +
                       " is not newer than one taken before: ignored."),
            1u);

  // C connected 10 s before its next beacon, later than B's connect.
  Deliver(receiver, beacon(-10), replayCase.otherMethod);
  EXPECT_FALSE(receiverDevice->IsEnabled());
  EXPECT_TRUE(receiver.recorder->Has("disabled"));
}

INSTANTIATE_TEST_SUITE_P(
    Broadcast, BeaconReplayTest,
    ::testing::Values(BeaconReplayCase{"OverTheOtherMethodASecondLater", 1, true, false},
                      BeaconReplayCase{"OnceTheGuardForgotIt", kWindow + 1, false, false},
                      BeaconReplayCase{"AfterARestart", 5, false, true},
                      BeaconReplayCase{"AfterARestartOverTheOtherMethod", 5, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A ping of host C (on channel 1, above B's: B opens the tunnel to where it came from),
// captured as it went out and sent again by somebody without keys from its own address.
// Whatever the delay (once the guard has forgotten it, an hour later, or to B restarted
// with the state it kept), the copy starts no connection and moves nobody's connect time;
// C's next ping does both.
struct PingReplayCase {
  const char* name;
  int64_t delay;  // seconds on B's clock before the copy comes
  bool restart;   // B was restarted before it, with what it kept
};

void PrintTo(const PingReplayCase& replayCase, std::ostream* out) { *out << replayCase.name; }

class PingReplayTest : public StateFolderTest, public ::testing::WithParamInterface<PingReplayCase> {
 protected:
  std::shared_ptr<Device> BringUp(LoopbackHost& host) {
    host.context->KeepStateIn(folder);
    auto device = host.AddDevice(0, "host-c", 1);
    StartDiscovery(host);
    return device;
  }
  // From the stranger's address to the host's own.
  void Deliver(LoopbackHost& host, const net::Buffer& frame) {
    bus->Deliver(net::SocketAddress::FromText(kStranger, 40999),
                 net::SocketAddress::FromText(host.address, BroadcastDiscovery::kPort), frame.Readable());
    host.context->GetBroadcastDiscovery().Flush();
  }
  size_t Initiations() const { return log->Count("Initiating connection: (45122, 439041101, 1), hostId: host-c"); }
};

TEST_P(PingReplayTest, ACopyAtAnyDelayOrAfterARestartStartsNoConnection) {
  const PingReplayCase& replayCase = GetParam();
  auto device = BringUp(b);
  int64_t senderNow = b.clock->Now() - 7200;
  auto ping = [&](int64_t age) {
    return Frame(device, PingPacket(DeviceTriple{device->GetId(), device->GetSerialNumber(), 1}, "host-c", false, 4711,
                                    senderNow + age, senderNow));
  };
  const net::Buffer captured = ping(-10);
  Deliver(b, captured);
  ASSERT_EQ(Initiations(), 1u);
  const int64_t connectTime = device->GetPeerLastConnectTime(1);
  EXPECT_EQ(corv::testing::permissionBits(folder / SendingTimes::kPingFileName), 0600);

  LoopbackHost restarted{"host-b", "127.0.0.5", bus};
  LoopbackHost& receiver = replayCase.restart ? restarted : b;
  std::shared_ptr<Device> receiverDevice = device;
  if (replayCase.restart) {
    Restart(restarted);
    receiverDevice = BringUp(restarted);
    receiverDevice->SetPeerLastConnectTime(1, connectTime);
  }
  receiver.clock->Advance(replayCase.delay);
  senderNow += replayCase.delay;
  Deliver(receiver, captured);
  EXPECT_EQ(log->Count("PingPacket of host host-c sent at " + std::to_string(senderNow - replayCase.delay) +
                       " is not newer than one taken before: ignored."),
            1u);
  EXPECT_EQ(Initiations(), 1u);
  EXPECT_EQ(receiverDevice->GetPeerLastConnectTime(1), connectTime);

  // C's next ping, five seconds after it connected again.
  Deliver(receiver, ping(-5));
  EXPECT_EQ(Initiations(), 2u);
  EXPECT_EQ(receiverDevice->GetPeerLastConnectTime(1), receiver.clock->Now() - 5);
}

INSTANTIATE_TEST_SUITE_P(Broadcast, PingReplayTest,
                         ::testing::Values(PingReplayCase{"OnceTheGuardForgotIt", kWindow + 1, false},
                                           PingReplayCase{"AnHourLater", 3600, false},
                                           PingReplayCase{"AfterARestart", 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Holds the discovery worker in the first peer discovered it reports, until let go.
class HoldingHandler final : public Device::EventHandler {
 public:
  void HandleDevicePeerDiscovered(Device&, uint32_t, const std::string&) override {
    std::unique_lock lock(mutex_);
    held_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }
  bool WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, corv::testing::patience(), [this] { return held_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
};

// A paired with B; B restarted with what it kept. While B's worker is held up, a flood from
// elsewhere fills the backlog far beyond its bound: A's next ping, from the address B met A
// at before the restart, still waits in a share of its own and is taken once the worker
// goes on.
TEST_F(StateFolderTest, APeersPingGetsThroughAFloodFromElsewhereAfterARestart) {
  b.context->KeepStateIn(folder);
  b.Listen();
  auto [deviceA, deviceB] = testing::PairDevices(a, 0, b, 1);
  ASSERT_TRUE(b.Connections().GetMemberAddresses().Holds(a.address));
  EXPECT_EQ(corv::testing::permissionBits(folder / MemberAddressEntry::kFileName), 0600);

  LoopbackHost restarted{"host-b", "127.0.0.5", bus};
  Restart(restarted);
  restarted.context->KeepStateIn(folder);
  auto device = restarted.AddDevice(1, "host-a", 0);
  auto holder = std::make_shared<HoldingHandler>();
  device->RegisterEventHandler(holder);
  StartDiscovery(restarted);
  const net::SocketAddress to = net::SocketAddress::FromText(restarted.address, BroadcastDiscovery::kPort);
  const int64_t senderNow = restarted.clock->Now();
  auto ping = [&](uint32_t channel, const std::string& hostId, bool force) {
    return Frame(device, PingPacket(DeviceTriple{device->GetId(), device->GetSerialNumber(), channel}, hostId, force,
                                    4711, senderNow - 5, senderNow));
  };
  // A newcomer's forced ping on another channel: the worker is held as it reports it.
  const net::Buffer newcomers = ping(2, "host-c", true);
  bus->Deliver(net::SocketAddress::FromText(kStranger, 40999), to, newcomers.Readable());
  ASSERT_TRUE(holder->WaitUntilHeld());

  const DatagramBacklog& backlog = restarted.context->GetBroadcastDiscovery().GetBacklog();
  const size_t flood = 2 * DatagramBacklog::kOthersBounds.datagrams;
  const net::Buffer garbage = net::Buffer::FromText(std::string(100, 'g'));
  for (size_t i = 0; i < flood; ++i) {
    bus->Deliver(net::SocketAddress::FromText(kStranger, static_cast<uint16_t>(41000 + i % 1000)), to,
                 garbage.Readable());
  }
  const net::Buffer fromA = ping(0, "host-a", false);
  bus->Deliver(net::SocketAddress::FromText(a.address, BroadcastDiscovery::kPort), to, fromA.Readable());
  EXPECT_EQ(backlog.GetDroppedCount(), flood - DatagramBacklog::kOthersBounds.datagrams);
  EXPECT_EQ(backlog.GetWaitingCount(), DatagramBacklog::kOthersBounds.datagrams + 1);

  holder->Release();
  restarted.context->GetBroadcastDiscovery().Flush();
  EXPECT_EQ(log->Count("Received PingPacket: (45122, 439041101, 0), hostId: host-a, from: " + a.address + ":"), 1u);
  EXPECT_EQ(device->GetPeerLastConnectTime(0), restarted.clock->Now() - 5);
  EXPECT_EQ(backlog.GetWaitingCount(), 0u);
  device->UnregisterEventHandler(holder);
}

// A sender whose clock stepped back is still answered on another channel (its beacons
// bring a ping as ever, so the pair still meets); only its disabling waits until its clock
// has passed the newest sending time taken from it.
TEST_F(DiscoveryTest, ASenderWhoseClockSteppedBackIsStillAnsweredButDisablesNothingUntilItCatchesUp) {
  auto device = b.AddDevice(1);
  device->SetLastConnectTime(b.clock->Now() - 50);
  StartDiscovery(b);
  const int64_t senderNow = b.clock->Now();
  auto beacon = [&](uint32_t channel, int64_t sent, int64_t age) {
    return Frame(device, BeaconPacket(DeviceTriple{device->GetId(), device->GetSerialNumber(), channel}, "host-c", true,
                                      BroadcastDiscovery::kPort, sent + age, sent));
  };
  SendFromStranger(beacon(2, senderNow, -10));
  EXPECT_EQ(PingsToStranger(), 1u);
  // Its clock goes back 100 s.
  SendFromStranger(beacon(2, senderNow - 99, -10));
  EXPECT_EQ(PingsToStranger(), 2u);
  SendFromStranger(beacon(1, senderNow - 98, -10));
  EXPECT_TRUE(device->IsEnabled());
  SendFromStranger(beacon(1, senderNow + 1, -10));
  EXPECT_FALSE(device->IsEnabled());
}

// An older peer's beacons (body version 1) carry no sending time: each says the same as the
// one before. Its next beacon once the replay guard's window has passed still disables the
// device, as the first did: nothing is remembered of it past the window.
TEST_F(DiscoveryTest, AVersionOneBeaconDisablesAgainOnceTheGuardsWindowHasPassed) {
  auto device = b.AddDevice(1);
  device->SetLastConnectTime(b.clock->Now() - 50);
  StartDiscovery(b);
  const net::Buffer beacon = Frame(device, VersionOneBeacon(device->GetTriple(), "host-c", true));
  SendFromStranger(beacon);
  ASSERT_FALSE(device->IsEnabled());
  device->SetEnabled(true);
  device->SetLastConnectTime(b.clock->Now());
  b.clock->Advance(kWindow + 1);
  SendFromStranger(beacon);
  EXPECT_FALSE(device->IsEnabled());
}

// A kept file that cannot be read is said once and taken as empty; the next beacon taken
// writes it anew.
TEST_F(BeaconReplayTest, AKeptFileThatCannotBeReadIsTakenAsEmpty) {
  const std::filesystem::path file = folder / SendingTimes::kBeaconFileName;
  {
    std::ofstream out(file);
    out << "not a property list";
  }
  auto device = BringUp(b);
  EXPECT_EQ(log->Count("Ignoring the beacon sending times in '" + file.string() + "'"), 1u);
  const int64_t now = b.clock->Now();
  Deliver(b, Frame(device, BeaconPacket(DeviceTriple{device->GetId(), device->GetSerialNumber(), 1}, "host-c", false,
                                        BroadcastDiscovery::kPort, now - 10, now)),
          false);
  EXPECT_FALSE(device->IsEnabled());
  LoopbackHost restarted{"host-b", "127.0.0.5", bus};
  restarted.context->GetBeaconSendingTimes().KeepIn(file);
  EXPECT_EQ(log->Count("Ignoring the beacon sending times"), 1u);
  EXPECT_FALSE(restarted.context->GetBeaconSendingTimes().TakeNewer("host-c", device->GetId(),
                                                                    device->GetSerialNumber(), now));
  EXPECT_TRUE(restarted.context->GetBeaconSendingTimes().TakeNewer("host-c", device->GetId(),
                                                                   device->GetSerialNumber(), now + 1));
}

// A flood of datagrams no device takes, anybody's to send: their lines are written once
// per sender and minute, with the count held back; a taken datagram is handled as ever.
TEST_F(DiscoveryTest, LinesAboutDatagramsNoDeviceTakesAreRateLimitedPerSender) {
  auto device = b.AddDevice(1);
  StartDiscovery(b);
  std::vector<uint8_t> garbage(64, 0x5a);
  for (int i = 0; i < 100; ++i) SendFromStranger(net::Buffer::FromBytes(garbage));
  EXPECT_EQ(log->Count("UDP packet not handled, from: 127.0.0.9"), 1u);
  EXPECT_EQ(log->Count("Received an unrecognized packet (packetHeader.magic: 1515870810)."), 1u);
  SendFromStranger(Frame(device, BeaconAt(*device, 2, "host-c", true, -10, b.clock->Now())));
  EXPECT_EQ(PingsToStranger(), 1u);
  b.clock->Advance(DatagramDiscovery::kUnhandledLogInterval);
  SendFromStranger(net::Buffer::FromBytes(garbage));
  EXPECT_EQ(log->Count("UDP packet not handled, from: 127.0.0.9"), 2u);
  EXPECT_EQ(log->Count("99 more UDP packets from 127.0.0.9 were not handled since the last report."), 1u);
}

// The manager: tries and spacing clamped, as its log and the sleeps show.
struct ClampCase {
  uint32_t tries;
  std::chrono::milliseconds spacing;
  uint32_t expectedTries;
  std::chrono::milliseconds expectedSpacing;
};

class DiscoveryClampTest : public DiscoveryTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(DiscoveryClampTest, TriesAndSpacingAreClamped) {
  const ClampCase& clamp = GetParam();
  auto device = a.AddDevice(0);
  StartDiscovery(a);
  a.context->GetDiscoveryMgr().InitiateDiscovery(device, clamp.tries, clamp.spacing, false);
  a.context->GetDiscoveryMgr().Flush();
  EXPECT_EQ(log->Count("Discovery method Broadcast (0) started"), clamp.expectedTries);
  EXPECT_EQ(log->Count(std::to_string(clamp.expectedTries - 1) + " tries remain"), 2u);  // started and ended
  EXPECT_EQ(sleeper.Sleeps(), std::vector<std::chrono::milliseconds>(clamp.expectedTries, clamp.expectedSpacing));
  EXPECT_EQ(log->Count("Discovery method NodeStore (1) skipped"), clamp.expectedTries);
}

INSTANTIATE_TEST_SUITE_P(
    Manager, DiscoveryClampTest,
    ::testing::Values(ClampCase{0, std::chrono::seconds(2), 1, std::chrono::seconds(2)},
                      ClampCase{20, std::chrono::seconds(2), 10, std::chrono::seconds(2)},
                      ClampCase{10, std::chrono::milliseconds(500), 10, std::chrono::seconds(1)},
                      ClampCase{3, std::chrono::seconds(30), 3, std::chrono::seconds(10)}));

TEST_F(DiscoveryTest, ADisabledDeviceWithoutForceOnlyBeginsAndEnds) {
  auto device = a.AddDevice(0);
  device->SetEnabled(false);
  StartDiscovery(a);
  a.context->GetDiscoveryMgr().InitiateDiscovery(device, 3, std::chrono::seconds(1), false);
  a.context->GetDiscoveryMgr().Flush();
  EXPECT_EQ(a.recorder->Count("begin discovery"), 1u);
  EXPECT_EQ(a.recorder->Count("end discovery"), 1u);
  EXPECT_EQ(log->Count("Device: (45122, 439041101, 0) is disabled."), 1u);
  EXPECT_EQ(log->Count("Broadcasting InitiateDiscoveryPacket"), 0u);
  // With force every try runs, each method skipped.
  a.context->GetDiscoveryMgr().InitiateDiscovery(device, 3, std::chrono::seconds(1), true);
  a.context->GetDiscoveryMgr().Flush();
  EXPECT_EQ(log->Count("Discovery method Broadcast (0) skipped"), 3u);
  EXPECT_EQ(log->Count("Broadcasting InitiateDiscoveryPacket"), 0u);
}

TEST_F(DiscoveryTest, CancellingAQueuedJobFindsNothingAndARunningOneEndsItsLoop) {
  auto device = a.AddDevice(0);
  StartDiscovery(a);
  std::mutex mutex;
  std::condition_variable changed;
  bool sleeping = false;
  bool release = false;
  a.context->SetSleeper([&](std::chrono::milliseconds, const std::function<bool()>& interrupted) {
    std::unique_lock lock(mutex);
    sleeping = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release || interrupted(); });
  });
  DiscoveryMgr& manager = a.context->GetDiscoveryMgr();
  std::string running = manager.InitiateDiscovery(device, 10, std::chrono::seconds(1), false);
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return sleeping; });
  }
  std::string queued = manager.InitiateDiscovery(device, 1, std::chrono::seconds(1), false);
  EXPECT_NE(running, queued);
  EXPECT_EQ(queued.size(), 32u);
  manager.CancelDiscovery(queued);
  EXPECT_EQ(log->Count("Discovery job with id: " + queued + ", not found."), 1u);
  EXPECT_TRUE(manager.HavePendingDiscoveries());
  manager.CancelDiscovery(running);
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  manager.Flush();
  EXPECT_FALSE(manager.HavePendingDiscoveries());
  EXPECT_EQ(log->Count("cancelled: true"), 1u);
  EXPECT_EQ(log->Count("cancelled: false"), 1u);  // the queued job ran after all
  EXPECT_EQ(a.recorder->Count("end discovery"), 2u);
  EXPECT_EQ(log->Count("Discovery method Broadcast (0) started"), 2u);  // one try each
}

TEST_F(DiscoveryTest, ATakenListeningPortFallsBackAndTheHandlerLearnsTheNewOne) {
  net::TcpListener taken(a.context->GetIoLoop(), net::SocketAddress(), [](int fd) { ::close(fd); });
  uint16_t port = taken.GetLocalAddress().GetPort();
  a.context->GetGlobalInfo().SetDiscoveryMgrPort(port);
  StartDiscovery(a);
  uint16_t chosen = a.context->GetDiscoveryMgr().GetListenAddress().GetPort();
  EXPECT_NE(chosen, port);
  EXPECT_EQ(a.context->GetGlobalInfo().Get().discoveryMgrPort, chosen);
  EXPECT_TRUE(a.recorder->Has("listening port " + std::to_string(chosen)));
  EXPECT_EQ(log->Count("DiscoveryMgr ended up using port " + std::to_string(chosen)), 1u);
  // A second start neither restarts the socket nor the methods.
  a.context->GetDiscoveryMgr().Start(1, std::chrono::seconds(1));
  a.context->GetDiscoveryMgr().Flush();
  EXPECT_EQ(log->Count("DiscoveryMgr already started using port " + std::to_string(chosen)), 1u);
  EXPECT_EQ(log->Count("Starting Broadcast discovery"), 1u);
  EXPECT_THROW(a.context->GetDiscoveryMgr().IsDiscoveryEnabled(2), net::Exception);
  EXPECT_TRUE(a.context->GetDiscoveryMgr().IsDiscoveryEnabled(0));
  EXPECT_FALSE(a.context->GetDiscoveryMgr().IsDiscoveryEnabled(1));
}

TEST_F(DiscoveryTest, EnablingAMethodLaterRegistersAndStartsIt) {
  GlobalInfo::Settings settings = a.context->GetGlobalInfo().Get();
  settings.discoveries = {false, false};
  a.context->GetGlobalInfo().Set(settings);
  a.context->GetDiscoveries().RegisterDiscoveries();
  EXPECT_EQ(a.context->GetDiscoveries().Get(0), nullptr);
  EXPECT_EQ(log->Count("Broadcast discovery is disabled."), 1u);
  a.context->GetDiscoveryMgr().EnableDiscovery(0, true, 1, std::chrono::seconds(1));
  a.context->GetDiscoveryMgr().Flush();
  EXPECT_NE(a.context->GetDiscoveries().Get(0), nullptr);
  EXPECT_TRUE(a.context->GetBroadcastDiscovery().IsStarted());
  a.context->GetDiscoveryMgr().EnableDiscovery(0, false, 1, std::chrono::seconds(1));
  a.context->GetDiscoveryMgr().Flush();
  EXPECT_FALSE(a.context->GetBroadcastDiscovery().IsStarted());
  EXPECT_FALSE(a.context->GetDiscoveryMgr().IsDiscoveryEnabled(0));
}

}  // namespace
}  // namespace corvane::orsolo
