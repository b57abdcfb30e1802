// A multi-host mouse paired with two computers' receivers: a change of host, asked by the
// computer it is on or made with its channel button, moves it from one receiver to the
// other, each receiver telling its own host; requests then reach it only on the new one.

#include <gtest/gtest.h>

#include <map>

#include "Platform/runloop/FakeClock.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Simulator/ControlCommand.h"
#include "Simulator/HostFeatures.h"
#include "Simulator/HostSharedDevice.h"
#include "Simulator/PairedDeviceModel.h"
#include "Simulator/ReceiverLayout.h"
#include "Simulator/SimulatedReceiver.h"

namespace sim {
namespace {

constexpr unsigned kSlot = 2;

class HostSharedDeviceTest : public ::testing::Test {
 protected:
  HostSharedDeviceTest() {
    hosts->change([](HostSlots& h) { h.slots.resize(3); });
    shared = std::make_shared<HostSharedDevice>(loop, hosts);
    mouse.hostShared = shared;
    mouse.paired.device->addFeature(changeHostFeature(hosts, shared->switchObserver()));
    mouse.paired.device->addFeature(hostsInfosFeature(hosts));
    for (uint8_t host = 0; host < 2; ++host) {
      receivers[host] = std::make_shared<SimulatedReceiver>(6);
      receivers[host]->pair(kSlot, mouse.paired);
      shared->addChannel(host, receivers[host], kSlot, [this, host](std::vector<Bytes> reports) {
        for (auto& r : reports) told[host].push_back(std::move(r));
      });
    }
  }

  // The answers of `host`'s receiver to a long request to the mouse.
  std::vector<Bytes> ask(uint8_t host, uint8_t featureIndex, uint8_t function, Bytes params = {}) {
    Bytes r(20, 0);
    r[0] = 0x11;
    r[1] = kSlot + 1;
    r[2] = featureIndex;
    r[3] = static_cast<uint8_t>(function << 4 | 0x0A);
    std::copy(params.begin(), params.end(), r.begin() + 4);
    return receivers[host]->handle(r);
  }
  bool linkUp(uint8_t host) { return receivers[host]->slot(kSlot)->linkUp; }
  // A command line as corv-sim-receiver plays it on computer 0's receiver, then the loop's work.
  void play(const std::string& line) {
    auto command = parseControlCommand(line);
    ASSERT_TRUE(command) << line;
    EXPECT_TRUE(playControlCommand(*command, *receivers[0], mouse).empty());
    loop.runUntilIdle();
  }
  // The link-down bit of each connection notification a receiver sent its host.
  std::vector<bool> connectionsTold(uint8_t host) {
    std::vector<bool> downs;
    for (const Bytes& r : told[host])
      if (r.size() > 4 && r[2] == vxr10::kDeviceConnection) downs.push_back((r[4] & vxr10::kLinkDownBit) != 0);
    return downs;
  }

  runloop::FakeClock clock;
  runloop::ManualRunLoop loop{clock};
  std::shared_ptr<Guarded<HostSlots>> hosts = std::make_shared<Guarded<HostSlots>>();
  PairedDeviceModel mouse = pairedDeviceModel(kSlot, 0x4082, "Sim Mouse", PairedDeviceKind::kMouse);
  std::shared_ptr<HostSharedDevice> shared;
  std::map<uint8_t, std::shared_ptr<SimulatedReceiver>> receivers;
  std::map<uint8_t, std::vector<Bytes>> told;
};

TEST_F(HostSharedDeviceTest, TheDeviceStartsOnItsCurrentHostsReceiverOnlyAndBothSlotsArePaired) {
  EXPECT_TRUE(linkUp(0));
  EXPECT_FALSE(linkUp(1));
  const HostSlots h = hosts->get();
  EXPECT_EQ(h.slots[0].status, 1);
  EXPECT_EQ(h.slots[1].status, 1);
  EXPECT_EQ(h.slots[2].status, 0);
  // The other computer's requests fail as for a device out of reach.
  const auto answers = ask(1, 0, 0, {0x18, 0x14});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0][2], 0x8F);
}

TEST_F(HostSharedDeviceTest, AChangeHostRequestMovesTheDeviceAfterItsAnswer) {
  const uint8_t index = mouse.paired.device->indexOf(kFeatureChangeHost);
  const auto answers = ask(0, index, 1, {1});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0][2], index) << "the request is answered, not refused";
  // Nothing moves inside the request; the loop carries the move out.
  EXPECT_TRUE(linkUp(0));
  EXPECT_TRUE(told[0].empty());
  loop.runUntilIdle();
  EXPECT_FALSE(linkUp(0));
  EXPECT_TRUE(linkUp(1));
  EXPECT_EQ(connectionsTold(0), std::vector<bool>{true});
  EXPECT_EQ(connectionsTold(1), std::vector<bool>{false});
  EXPECT_EQ(shared->currentHost(), 1);
  // The new computer reaches it now, the old one no longer.
  const auto fromNew = ask(1, index, 0);
  ASSERT_EQ(fromNew.size(), 1u);
  EXPECT_EQ(fromNew[0][2], index);
  EXPECT_EQ(fromNew[0][5], 1) << "current host";
  EXPECT_EQ(ask(0, index, 0).at(0)[2], 0x8F);
}

TEST_F(HostSharedDeviceTest, TheChannelButtonMovesItAndBackAndIgnoresAHostBeyondItsSlots) {
  play("host 2 1");
  EXPECT_FALSE(linkUp(0));
  EXPECT_TRUE(linkUp(1));
  EXPECT_EQ(controlAnswerLine(*parseControlCommand("currenthost 2"), mouse), "currenthost 2 1");
  play("host 2 0");
  EXPECT_TRUE(linkUp(0));
  EXPECT_FALSE(linkUp(1));
  EXPECT_EQ(connectionsTold(0), (std::vector<bool>{true, false}));
  EXPECT_EQ(connectionsTold(1), (std::vector<bool>{false, true}));
  // Host slot 2 has no receiver here: the device leaves both, as for a computer far away.
  play("host 2 2");
  EXPECT_FALSE(linkUp(0));
  EXPECT_FALSE(linkUp(1));
  // Beyond the three slots: nothing changes.
  EXPECT_FALSE(shared->switchTo(3));
  play("host 2 5");
  EXPECT_EQ(shared->currentHost(), 2);
  // The same host again tells nobody anything.
  const auto before = told;
  play("host 2 2");
  EXPECT_EQ(told, before);
}

TEST_F(HostSharedDeviceTest, AHeldArrivalLeavesTheOldHostAtOnceAndReachesTheNewOneOnRelease) {
  play("hold 2 1");
  play("host 2 1");
  EXPECT_FALSE(linkUp(0));
  EXPECT_FALSE(linkUp(1)) << "still on its way";
  EXPECT_EQ(connectionsTold(0), std::vector<bool>{true}) << "link down told";
  EXPECT_TRUE(told[1].empty());
  play("hold 2 0");
  EXPECT_TRUE(linkUp(1));
  EXPECT_EQ(connectionsTold(1), std::vector<bool>{false}) << "link up told";
}

TEST_F(HostSharedDeviceTest, ASwitchAfterTheDeviceWentIsDropped) {
  auto observer = shared->switchObserver();
  const uint8_t index = mouse.paired.device->indexOf(kFeatureChangeHost);
  shared.reset();
  mouse.hostShared.reset();
  ask(0, index, 1, {1});
  observer(1);
  EXPECT_EQ(loop.runUntilIdle(), 0u);
  EXPECT_TRUE(linkUp(0));
  EXPECT_FALSE(linkUp(1));
}

}  // namespace
}  // namespace sim
