// Device records and their registry, alone and over a tunnel between host contexts on
// 127.0.0.2 and 127.0.0.3.

#include <gtest/gtest.h>

#include <cerrno>

#include "CrossPlatform/travex/lib/orsolo/src/DevicePackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/ErrorPacket.h"
#include "CrossPlatform/travex/lib/orsolo/src/TunnelPackets.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LoopbackHosts.h"

namespace corvane::orsolo::testing {
namespace {

// Runs the call and hands back what it raised, so a test can check code and message in one
// expression. Only net::Exception is caught; another type leaves the helper and fails the test by
// itself.
template <typename Call>
net::Exception Raised(Call call) {
  try {
    call();
  } catch (const net::Exception& exception) {
    return exception;
  }
  // ADD_FAILURE does not end the function, so a value must still be returned. Code 0 with an empty
  // message also fails the caller's own comparison.
  ADD_FAILURE() << "nothing raised";
  return net::Exception::Rebuilt(0, "", {});
}

// GoogleTest builds the fixture anew for each test, so no device or recorded event carries over
// from one to the next.
class DeviceRecordTest : public ::testing::Test {
 protected:
  LoopbackHost host{"host-a", "127.0.0.2"};
};

TEST_F(DeviceRecordTest, ChannelsAboveTwoAreInvalidArguments) {
  EXPECT_EQ(Raised([&] { host.AddDevice(3); }).GetErrorCode(), EINVAL);
  auto device = host.AddDevice(2);
  // Channel 3 is refused by readers and setters alike, before anything is stored. The last call
  // uses a valid channel, but it is the one the device itself was added on, and a device can't
  // send to itself.
  const std::function<void()> calls[] = {
      [&] { device->GetPeerHostId(3); },           [&] { device->SetPeerHostId(3, "x"); },
      [&] { device->GetPeerLastConnectTime(3); },  [&] { device->SetPeerLastConnectTime(3, 1); },
      [&] { device->IsPeerConnected(3); },         [&] { device->SendPeerPacket(3, net::Buffer()); },
      [&] { device->SendPeerPacket(2, net::Buffer()); },  // its own channel
  };
  for (const auto& call : calls) EXPECT_EQ(Raised(call).GetErrorCode(), EINVAL);
  for (uint32_t channel = 0; channel < Device::kChannelCount; ++channel) {
    EXPECT_EQ(device->GetPeerHostId(channel), "");
    EXPECT_FALSE(device->IsPeerConnected(channel));
  }
}

// A recorded host id is only a note of who belongs on the channel. IsConnectedTo and
// SendPeerPacket go by the tunnel, so with an id stored and no tunnel the one says false and the
// other raises.
TEST_F(DeviceRecordTest, PeerSlotsKeepWhatIsStoredAndCountOnlyLiveTunnels) {
  auto device = host.AddDevice(0);
  device->SetPeerHostId(1, "host-b");
  device->SetPeerLastConnectTime(1, 1'700'000'123);
  EXPECT_EQ(device->GetPeerHostId(1), "host-b");
  EXPECT_EQ(device->GetPeerLastConnectTime(1), 1'700'000'123);
  EXPECT_FALSE(device->IsConnectedTo("host-b"));
  EXPECT_EQ(Raised([&] { device->SendPeerPacket(1, net::Buffer()); }).GetMessage(),
            "Host @ channel 1 is not connected.");
}

TEST_F(DeviceRecordTest, HandlersAreKeptOnceAndToldOfDisablingOnce) {
  auto device = host.AddDevice(0);
  device->RegisterEventHandler(host.recorder);  // AddDevice registered it already
  EXPECT_EQ(device->GetRegisteredEventHandlers().size(), 1u);
  // The event list below must hold exactly one entry: enabling leaves no event, and the second
  // disabling changes no state and so tells nobody.
  device->SetEnabled(true);
  device->SetEnabled(false);
  device->SetEnabled(false);
  EXPECT_FALSE(device->IsEnabled());
  EXPECT_EQ(host.recorder->Events(), std::vector<std::string>{"disabled"});
  // Another Recorder that was never registered: removing it raises nothing and leaves the
  // registered one in place.
  device->UnregisterEventHandler(std::make_shared<Recorder>());
  EXPECT_EQ(device->GetRegisteredEventHandlers().size(), 1u);
  device->UnregisterEventHandler(host.recorder);
  EXPECT_TRUE(device->GetRegisteredEventHandlers().empty());
}

// The channel takes no part in the keys, which is what lets two hosts holding the same device on
// different channels read each other's frames. A different password or different random bytes
// alone is enough to make a frame unreadable.
TEST_F(DeviceRecordTest, RecordsOfOneDeviceOnAnyChannelShareKeys) {
  auto device = host.AddDevice(0);
  auto sameElsewhere = Device::Create(*host.context, kModelId, kUnitId, 2, kRandom, kPassword);
  auto otherPassword = Device::Create(*host.context, kModelId, kUnitId, 0, kRandom, "meadow-lanterN");
  auto otherRandom = Device::Create(*host.context, kModelId, kUnitId, 0, {0x5e, 0x11}, kPassword);
  net::Buffer frame = DeviceDataPacket(device->GetTriple(), net::Buffer::FromText("hi")).Serialize(*device->GetKeySet());
  // Each attempt reads from its own copy, so that one attempt can't change the bytes the next one
  // gets.
  net::Buffer copy = frame;
  EXPECT_NE(Packet::Get(copy, *sameElsewhere->GetKeySet()), nullptr);
  for (const auto& other : {otherPassword, otherRandom}) {
    net::Buffer attempt = frame;
    EXPECT_THROW(Packet::Get(attempt, *other->GetKeySet()), net::Exception);
  }
}

TEST_F(DeviceRecordTest, RegistryKeepsOneRecordPerDeviceInOrder) {
  auto& registry = host.context->GetDeviceMgr();
  auto first = host.AddDevice(0);
  auto second = registry.AddDevice(kModelId, kUnitId + 1, 1, {}, "");
  // The registry tells devices apart by model and serial number alone: asking for channel 2 does
  // not make this a second device, and the message names no channel.
  EXPECT_EQ(Raised([&] { registry.AddDevice(kModelId, kUnitId, 2, {}, ""); }).GetMessage(),
            "Device: (45122, 439041101) already exists.");
  EXPECT_EQ(registry.GetDevice(kModelId, kUnitId), first);
  // Looking up an unknown device gives null, whereas deleting one raises, as the second
  // DeleteDevice below shows.
  EXPECT_EQ(registry.GetDevice(kModelId, kUnitId + 2), nullptr);
  std::vector<std::shared_ptr<Device>> devices;
  registry.GetDevices(devices);
  EXPECT_EQ(devices, (std::vector<std::shared_ptr<Device>>{first, second}));
  registry.DeleteDevice(kModelId, kUnitId);
  EXPECT_EQ(registry.GetDevice(kModelId, kUnitId), nullptr);
  EXPECT_EQ(Raised([&] { registry.DeleteDevice(kModelId, kUnitId); }).GetMessage(),
            "Device: (45122, 439041101) does not exist.");
}

// A record its user still holds, deleted before the host goes or with it, runs no job once
// the host is gone: each one's worker ends with the host.
TEST(DeviceRecordTeardown, RecordsKeptByTheirUsersEndTheirJobsWithTheHost) {
  // Declared outside the block so that both records outlive the host, which is destroyed at the
  // block's closing brace.
  std::shared_ptr<Device> deletedBefore, deletedWithTheHost;
  {
    LoopbackHost host{"host-a", "127.0.0.2"};
    deletedBefore = host.AddDevice(0);
    deletedWithTheHost = host.context->GetDeviceMgr().AddDevice(kModelId, kUnitId + 1, 1, {}, "");
    host.context->GetDeviceMgr().DeleteDevice(kModelId, kUnitId);
    // Leaving the registry does not end the record's jobs while somebody holds it; the host's end
    // does.
    EXPECT_FALSE(deletedBefore->JobsStopped());
  }
  EXPECT_TRUE(deletedBefore->JobsStopped());
  EXPECT_TRUE(deletedWithTheHost->JobsStopped());
}

// A's device paired on channel 0 knows B on 1; B's on 1 knows A on 0.
class DevicePeerTest : public ::testing::Test {
 protected:
  // B has to listen before the pairing, which needs a port to connect to. The assertion stops a
  // test whose pairing failed here, since GoogleTest skips the body after a fatal failure in
  // SetUp.
  void SetUp() override {
    b.Listen();
    std::tie(deviceA, deviceB) = PairDevices(a, 0, b, 1);
    ASSERT_FALSE(HasFailure());
  }

  // A device-level packet from A's device as it would reach B, carried by B's tunnel.
  void DeliverToB(const Packet& packet) {
    // Hands the frame straight to B's record together with B's own connection to host-a, so a test
    // can deliver packets that A's record would not send. The Flush lets B's worker finish first,
    // so callers can check results at once without waiting.
    deviceB->HandleTCPPacket(b.Connections().GetConnection("host-a"), packet.Serialize(*deviceA->GetKeySet()));
    deviceB->Flush();
  }

  LoopbackHost a{"host-a", "127.0.0.2"};
  LoopbackHost b{"host-b", "127.0.0.3"};
  std::shared_ptr<Device> deviceA, deviceB;
};

// The pair's device is the only one using this tunnel, so its leaving ends the connection itself
// and both hosts report it terminated.
TEST_F(DevicePeerTest, LastDeviceLeavingShutsTheConnectionDown) {
  deviceA->Disconnect();
  EXPECT_TRUE(a.recorder->WaitForEvent("terminated host-b"));
  EXPECT_TRUE(b.recorder->WaitForEvent("terminated host-a"));
  EXPECT_TRUE(a.recorder->WaitForEvent("peer disconnected 1 host-b"));
  EXPECT_FALSE(deviceB->IsPeerConnected(0));
  // B keeps the host id after the tunnel is gone, unlike the disabled device in the next test,
  // whose slot is emptied.
  EXPECT_EQ(deviceB->GetPeerHostId(0), "host-a");
  EXPECT_FALSE(b.recorder->Has("peer disconnected 0 host-a"));  // the shutdown told it instead
}

TEST_F(DevicePeerTest, DisablingShutsItsConnectionsDown) {
  deviceA->SetEnabled(false);
  EXPECT_TRUE(a.recorder->WaitForEvent("terminated host-b"));
  EXPECT_FALSE(deviceA->IsPeerConnected(1));
  EXPECT_EQ(deviceA->GetPeerHostId(1), "");
}

// No transaction was ever started, so the commit names an unknown id, and the start names a type
// without a handler. B answers both over the tunnel, and A reports them under channel 1, which is
// B's.
TEST_F(DevicePeerTest, ServedTransactionFailuresAreAnsweredWithAnErrorPacket) {
  net::Guid transactionId{};
  transactionId.bytes[15] = 0x2a;
  deviceA->SendPeerPacket(1, TransactionCommitPacket(deviceA->GetTriple(), transactionId).Serialize(*deviceA->GetKeySet()));
  EXPECT_TRUE(a.recorder->WaitForEvent("device error 1 Unable to find transaction for id: " +
                                       transactionId.ToHexString()));
  deviceA->SendPeerPacket(1, TransactionStartPacket(deviceA->GetTriple(), 99, transactionId).Serialize(*deviceA->GetKeySet()));
  EXPECT_TRUE(a.recorder->WaitForEvent("device error 1 Unable to find transaction handler for type: 99, id: " +
                                       transactionId.ToHexString()));
  // A reply for no transaction is the running side's own error.
  DeliverToB(TransactionCommittedPacket(deviceA->GetTriple(), transactionId));
  // The error stays on B, under A's channel 0. Has is enough here because DeliverToB has already
  // flushed B's worker.
  EXPECT_TRUE(b.recorder->Has("device error 0 Unable to find transaction for id: " + transactionId.ToHexString()));
}

// The channel in a packet's triple says who sent it, so B takes it only if that slot's tunnel is
// the one it came through. Each case breaks one part of the triple; 7 is beyond the valid channels
// 0 to 2 and must be dropped without an error reaching the test.
TEST_F(DevicePeerTest, PacketsThatDoNotBelongAreDropped) {
  const std::pair<const char*, DeviceDataPacket> cases[] = {
      {"another serial number", DeviceDataPacket(DeviceTriple{kModelId, kUnitId + 1, 0}, net::Buffer::FromText("a"))},
      {"a channel whose slot holds no tunnel", DeviceDataPacket(DeviceTriple{kModelId, kUnitId, 2}, net::Buffer::FromText("b"))},
      {"the receiver's own channel", DeviceDataPacket(DeviceTriple{kModelId, kUnitId, 1}, net::Buffer::FromText("c"))},
      {"no channel at all", DeviceDataPacket(DeviceTriple{kModelId, kUnitId, 7}, net::Buffer::FromText("d"))},
  };
  for (const auto& [name, packet] : cases) {
    SCOPED_TRACE(name);
    DeliverToB(packet);
  }
  // The same delivery with a matching triple does arrive, which shows that the cases above were
  // dropped for their triples and not because the path is broken.
  DeliverToB(DeviceDataPacket(DeviceTriple{kModelId, kUnitId, 0}, net::Buffer::FromText("e")));
  EXPECT_EQ(b.recorder->Events().back(), "device data 0 e");
  EXPECT_FALSE(b.recorder->HasPrefix("device data 2"));
  EXPECT_FALSE(b.recorder->HasPrefix("device data 1"));
  // A connect naming a host other than the tunnel's changes nothing.
  DeliverToB(DeviceDisconnectPacket(DeviceTriple{kModelId, kUnitId, 0}, "host-c"));
  EXPECT_TRUE(deviceB->IsPeerConnected(0));
  // Bytes that are no frame under the device's keys.
  deviceB->HandleTCPPacket(b.Connections().GetConnection("host-a"), net::Buffer::FromText("garbage"));
  // Without this the check could run before the worker had looked at the garbage, and would pass
  // whatever it did with it.
  deviceB->Flush();
  EXPECT_TRUE(deviceB->IsPeerConnected(0));
}

}  // namespace
}  // namespace corvane::orsolo::testing
