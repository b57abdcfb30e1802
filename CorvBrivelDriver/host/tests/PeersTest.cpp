// Who the host serves: the seat's user and the configured users; one opener at a time; the
// device back to neutral when its opener goes, by hang-up or by losing the seat.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <string>

#include "CorvBrivelDriver/ports/IOReturn.h"
#include "CorvBrivelDriver/host/HostLog.h"
#include "CorvBrivelDriver/host/tests/HostRig.h"

namespace driverhost::testing {
namespace {

using sim::legacy::BluetoothModel;

// The test's own user stands for "the peer" throughout; the other user is made up.
const uid_t kPeer = ::geteuid();
const uid_t kOtherUser = kPeer + 1000;

std::vector<std::pair<uint16_t, int32_t>> keysAndAxes(const std::vector<input_event>& events) {
  std::vector<std::pair<uint16_t, int32_t>> out;
  for (const auto& e : events)
    if (e.type == EV_KEY || e.type == EV_REL) out.emplace_back(e.code, e.value);
  return out;
}

struct PeerCase {
  const char* what;
  std::optional<uid_t> seatUser;
  std::set<uid_t> configured;
  bool served;
};

TEST(DriverHostPeersTest, ServedOnlyWhenSeatUserOrConfigured) {
  const PeerCase cases[] = {
      {"seat's user", kPeer, {}, true},
      {"another user has the seat", kOtherUser, {}, false},
      {"no active session", std::nullopt, {}, false},
      {"configured beside the seat's user", kOtherUser, {kPeer}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines;
    HostRig rig(c.seatUser, c.configured);
    rig.log.setSink([&](std::string_view line) { lines.emplace_back(line); });
    const HidNode node = rig.startWith(BluetoothModel::MouseB);
    AgentSide agent = rig.connect(node);
    ASSERT_TRUE(agent.connection);
    std::vector<uint64_t> version;
    agent.call(0, {}, &version);
    rig.settle();
    rig.loop.advance(std::chrono::seconds(1));  // past the reply time-out of a connection never served
    EXPECT_EQ(agent.results[0] == driverclient::kSuccess, c.served);
    EXPECT_EQ(rig.host->device(node.hidId)->socket().connections(), c.served ? 1u : 0u);
    bool logged = false;
    for (const auto& line : lines) logged |= line.find("of uid " + std::to_string(kPeer) + ",") != std::string::npos;
    EXPECT_EQ(logged, !c.served) << "a refusal is logged with the uid";
    rig.log.setSink(nullptr);
  }
}

TEST(DriverHostPeersTest, OnlyTheOpenerGetsRecordsAndCallsAboveOpen) {
  HostRig rig;
  const HidNode node = rig.startWith(BluetoothModel::MouseB);
  AgentSide first = rig.connect(node);
  AgentSide second = rig.connect(node);
  ASSERT_TRUE(first.connection && second.connection);
  first.openAsAgent(nullptr);
  rig.settle();
  second.call(5, {0x1000});  // before opening
  std::vector<uint64_t> version;
  second.openAsAgent(&version);
  second.call(29, {1});
  rig.settle();
  EXPECT_EQ(first.results, (std::vector<int>{0, 0}));
  // Not open; the version is anyone's; the open refused while the first holds the device;
  // not open still.
  EXPECT_EQ(second.results, (std::vector<int>{static_cast<int>(0xE00002CD), 0, corvdrv::kIOReturnExclusiveAccess,
                                              static_cast<int>(0xE00002CD)}));
  EXPECT_EQ(version, std::vector<uint64_t>{2});

  first.call(5, {0x1000});
  rig.settle();
  EXPECT_EQ(first.recordTypes(), std::vector<uint32_t>{52});
  EXPECT_TRUE(second.records.empty());

  // Once the first has closed, the second may open, and the first may no longer call.
  first.call(2, {});
  rig.settle();
  second.call(1, {1});
  first.call(29, {1});
  rig.settle();
  EXPECT_EQ(second.results.back(), 0);
  EXPECT_EQ(first.results.back(), static_cast<int>(0xE00002CD));
}

// Wheel off and buttons swapped by the agent; `leave` ends its hold on the device.
void expectNeutralAfter(const std::function<void(HostRig&, AgentSide&)>& leave) {
  HostRig rig;
  const HidNode node = rig.startWith(BluetoothModel::MouseB);
  AgentSide agent = rig.connect(node);
  ASSERT_TRUE(agent.connection);
  agent.openAsAgent(nullptr);
  agent.call(28, {1});  // wheel off
  agent.call(29, {1});  // primary button swapped
  rig.settle();
  ASSERT_EQ(agent.results, (std::vector<int>{0, 0, 0, 0}));
  rig.platform.readPointer();
  rig.served[0]->send(sim::legacy::mouseReport(0x01, 0, 0, 1));
  rig.served[0]->send(sim::legacy::mouseReport(0x00, 0, 0, 0));
  rig.settle();
  const auto held = keysAndAxes(rig.platform.readPointer());
  EXPECT_EQ(held, (std::vector<std::pair<uint16_t, int32_t>>{{BTN_RIGHT, 1}, {BTN_RIGHT, 0}}));

  leave(rig, agent);
  rig.settle();
  rig.platform.readPointer();
  rig.served[0]->send(sim::legacy::mouseReport(0x01, 0, 0, 1));
  rig.served[0]->send(sim::legacy::mouseReport(0x00, 0, 0, 0));
  rig.settle();
  const auto after = keysAndAxes(rig.platform.readPointer());
  bool left = false, right = false, wheel = false;
  for (const auto& [code, value] : after) {
    left |= code == BTN_LEFT && value == 1;
    right |= code == BTN_RIGHT;
    wheel |= code == REL_WHEEL_HI_RES && value > 0;
  }
  EXPECT_TRUE(left && !right) << "the buttons are unswapped";
  EXPECT_TRUE(wheel) << "the wheel is on again";
}

TEST(DriverHostPeersTest, HangUpPutsTheDeviceBackToNeutral) {
  expectNeutralAfter([](HostRig&, AgentSide& agent) { agent.connection.reset(); });
}

TEST(DriverHostPeersTest, LosingTheSeatClosesTheConnectionAndPutsTheDeviceBack) {
  int hungUp = -1;
  expectNeutralAfter([&](HostRig& rig, AgentSide& agent) {
    rig.seat.change(kOtherUser);
    rig.settle();
    agent.connection->sendScalar(0, {}, 1, [&](int result, std::span<const uint64_t>) { hungUp = result; });
  });
  EXPECT_EQ(hungUp, driverclient::kErrorNoDevice) << "the agent sees the hang-up";
}

TEST(DriverHostPeersTest, ConfiguredUsersKeepTheirConnectionWhenTheSeatChanges) {
  HostRig rig(kPeer, {kPeer});
  const HidNode node = rig.startWith(BluetoothModel::MouseB);
  AgentSide agent = rig.connect(node);
  ASSERT_TRUE(agent.connection);
  agent.openAsAgent(nullptr);
  rig.settle();
  rig.seat.change(kOtherUser);
  rig.settle();
  EXPECT_EQ(rig.host->device(node.hidId)->socket().connections(), 1u);
}

}  // namespace
}  // namespace driverhost::testing
