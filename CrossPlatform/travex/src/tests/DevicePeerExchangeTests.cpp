// Two computers of one mouse, each with its own peer layer host, container and device
// peer, on one in-memory broadcast bus: discovery from one of them connects both, the
// configurations are exchanged and merged on both sides, and a pointer pushed fast into
// the bridge's switch zone hands the mouse over to the other computer.

#include <gtest/gtest.h>

#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/src/AutoDiscoveryJob.h"
#include "CrossPlatform/travex/src/JobManagerAccess.h"
#include "CrossPlatform/travex/src/TravexSwitchZone.h"
#include "CrossPlatform/travex/src/tests/PeerComputer.h"

namespace corvane::travex {
namespace {

using testing::MakeBridge;
using testing::PeerComputer;
using testing::TraceRecorder;

// What the facade hears of a peer's discovery.
class DiscoveryListener : public Subscriber<ITravexDevicePeerEvents> {
 public:
  void OnAutoDiscoveryStopped(const DeviceInfo&, int completed, int total) override {
    stopped.push_back({completed, total});
  }
  void OnAutoDiscoveryUpdate(const DeviceInfo&, const std::string& hostId, int, int) override {
    updates.push_back(hostId);
  }
  std::vector<std::pair<int, int>> stopped;
  std::vector<std::string> updates;
};

class DevicePeerExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    for (PeerComputer* computer : {&a, &b}) {
      computer->RefreshOwnEntry();
      computer->StartListening();
    }
    // The user drew A's screen to the left of B's on A.
    auto& config = a.mouse.configuration;
    config.global_settings.enabled = 1;
    config.global_settings.global_revision = 1;
    config.hostsinfos[0].bridges.insert(MakeBridge(1, "right"));
    config.hostsinfos[0].revision += 1;
    config.hostsinfos[1].bridges.insert(MakeBridge(0, "left"));
    for (PeerComputer* computer : {&a, &b}) {
      computer->MakePeer();
      computer->In([&] { computer->peer->DeviceConnect(); });
      ASSERT_TRUE(computer->peer->IsStarted());
    }
  }
  void TearDown() override {
    a.Quiesce();
    b.Quiesce();
  }

  static bool Knows(const TravexDeviceConfiguration& config, std::uint32_t index, const std::string& hostId) {
    auto entry = config.hostsinfos.find(index);
    return entry != config.hostsinfos.end() && entry->second.host_id == hostId && entry->second.status == 1;
  }

  // A discovers B; both hold the merged configuration, A its switch zones, and the pass ends.
  void DiscoverAndSettle() {
    a.discoveryMayEnd = false;
    a.In([&] { a.peer->StartDiscovery(true); });
    ASSERT_TRUE(main.RunUntil([&] {
      return !a.peer->SwitchZones().empty() && a.In([&] { return a.peer->IsConnectedToHost("host-b"); });
    }));
    a.discoveryMayEnd = true;
    ASSERT_TRUE(main.RunUntil([&] { return a.In([&] { return !a.peer->IsDiscovering(); }); }));
  }

  TraceRecorder trace;
  testing::MainLoop main;
  std::shared_ptr<net::MemoryDatagramBus> bus = std::make_shared<net::MemoryDatagramBus>();
  PeerComputer a{main, "host-a", "127.0.0.2", 0, bus};
  PeerComputer b{main, "host-b", "127.0.0.3", 1, bus};
};

TEST_F(DevicePeerExchange, DiscoveryConnectsBothAndTheyStoreOneMergedConfiguration) {
  auto listener = std::make_shared<DiscoveryListener>();
  a.discoveryMayEnd = false;
  a.In([&] {
    listener->Subscribe(std::static_pointer_cast<Producer<ITravexDevicePeerEvents>>(
        std::shared_ptr<TravexDevicePeer>(a.peer.get(), [](TravexDevicePeer*) {})));
    a.peer->StartDiscovery(true);
    EXPECT_TRUE(a.peer->IsDiscovering());
  });
  ASSERT_TRUE(main.RunUntil([&] {
    return Knows(a.mouse.configuration, 1, "host-b") && Knows(b.mouse.configuration, 0, "host-a") &&
           b.mouse.configuration.hostsinfos[1].bridges.size() == 1 && !listener->updates.empty();
  })) << "A knows B: " << Knows(a.mouse.configuration, 1, "host-b")
      << ", B knows A: " << Knows(b.mouse.configuration, 0, "host-a");
  EXPECT_TRUE(listener->stopped.empty()) << "the pass still runs";
  a.discoveryMayEnd = true;
  ASSERT_TRUE(main.RunUntil([&] { return !listener->stopped.empty(); }));
  for (const auto& [index, host] : a.mouse.configuration.hostsinfos) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(host.Equals(b.mouse.configuration.hostsinfos.at(index)));
  }
  EXPECT_EQ(b.mouse.configuration.global_settings.enabled, 1u);
  EXPECT_EQ(listener->updates, std::vector<std::string>{"host-b"});
  EXPECT_EQ(listener->stopped.back(), (std::pair<int, int>{1, 1}));
  EXPECT_EQ(b.feature->hostsAdded, std::vector<std::string>{"host-a"});
  a.In([&] { EXPECT_FALSE(a.peer->IsDiscovering()); });
  EXPECT_GE(trace.count("TravexDevicePeer::HandleConfigMessage(MESSAGE_ID_MANUAL_CONNECT_CONFIG) from host: 0"), 1);
}

TEST_F(DevicePeerExchange, PointerPushedIntoTheRightZoneSwitchesTheMouseToB) {
  ASSERT_NO_FATAL_FAILURE(DiscoverAndSettle());
  ASSERT_EQ(a.peer->SwitchZones().size(), 1u);
  const auto zone = a.peer->SwitchZones()[0];
  EXPECT_EQ(zone->Edge(), "right");
  EXPECT_EQ(zone->Zone().origin.x, 1915);
  EXPECT_EQ(zone->Zone().width, 5u);

  struct Case {
    const char* name;
    int x, y;
    double vx;
    bool switches;
  };
  const Case cases[] = {
      {"too slow", 1918, 500, 40.0, false},
      {"outside the zone", 1800, 500, 900.0, false},
      {"fast into the zone", 1918, 500, 900.0, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const size_t before = a.mouse.switches.size();
    a.In([&] { a.peer->OnPointerMovement(test.x, test.y, test.vx, 0.0); });
    EXPECT_EQ(a.mouse.switches.size() - before, test.switches ? 1u : 0u);
  }
  ASSERT_EQ(a.mouse.switches, std::vector<std::uint32_t>{1});
  ASSERT_TRUE(main.RunUntil([&] { return !b.feature->arrivals.empty(); }));
  const TravexHostSwitchMessage& arrival = b.feature->arrivals[0];
  EXPECT_EQ(arrival.source_host, 0u);
  EXPECT_EQ(arrival.target_host, 1u);
  EXPECT_EQ(arrival.edge, "right");
  EXPECT_EQ(arrival.y_pointer, 500);
  EXPECT_EQ(arrival.res_x_pointer, 1920u);
  EXPECT_EQ(arrival.res_y_pointer, 1080u);
  EXPECT_TRUE(a.clipboardHints.empty()) << "clipboard sync is off";
}

TEST_F(DevicePeerExchange, SwitchIsRefusedForADisabledHostAHotCornerOrWithoutControl) {
  ASSERT_NO_FATAL_FAILURE(DiscoverAndSettle());
  struct Case {
    const char* name;
    std::function<void(TravexDeviceConfiguration&)> arrange;
    bool controlHeld;
    int y;
    const char* line;
    bool switches;
  };
  const Case cases[] = {
      {"host disabled", [](auto& c) { c.hostsinfos[1].disable_travex_multiple_monitor = 1; }, false, 500,
       "[Travex] Host host-b is disabled - cannot travex into it. Ignoring.", false},
      {"hot corner", [](auto& c) { c.global_settings.hot_corner_enabled = 1; }, false, 2,
       "[Travex] Hot corners are enabled (meaning cannot travex). Ignoring switch to host-b.", false},
      {"hot corners on, point elsewhere", [](auto& c) { c.global_settings.hot_corner_enabled = 1; }, false, 500,
       "we are connected. Performing host switch.", true},
      {"Control needed, not held", [](auto& c) { c.global_settings.ctrl_key_enabled = 1; }, false, 500,
       "Ctrl Key required to switch AND NOT currently pressed.", false},
      {"Control needed and held", [](auto& c) { c.global_settings.ctrl_key_enabled = 1; }, true, 500,
       "Ctrl Key required to switch AND currently pressed.", true},
  };
  const TravexDeviceConfiguration merged = a.mouse.configuration;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    a.mouse.configuration = merged;
    test.arrange(a.mouse.configuration);
    a.pointer.SetControlHeld(test.controlHeld);
    trace.clear();
    const size_t before = a.mouse.switches.size();
    a.In([&] { a.peer->OnPointerMovement(1918, test.y, 900.0, 0.0); });
    EXPECT_EQ(trace.count(test.line), 1);
    EXPECT_EQ(a.mouse.switches.size() - before, test.switches ? 1u : 0u);
  }
}

TEST_F(DevicePeerExchange, UnreachableTargetTriesOneDynamicBridgeThenRecovers) {
  auto& config = a.mouse.configuration;
  config.hostsinfos[1] = testing::MakeHost(1, "host-b");
  config.hostsinfos[2] = testing::MakeHost(2, "host-c");
  config.hostsinfos[1].bridges.insert(MakeBridge(2, "right"));
  a.In([&] { a.peer->AttemptHostSwitch("host-b", Point(1918, 10), false, "right", true); });
  EXPECT_EQ(trace.count("we found another host in your travex config (host-c) to hopefully dynamically bridge to."), 1);
  EXPECT_EQ(trace.count("who seems to be missing in action."), 2);
  EXPECT_EQ(trace.count("we are not connected. Starting recovery mode."), 1);
  a.In([&] {
    EXPECT_TRUE(a.peer->IsRecovering());
    a.peer->StopDiscovery();
    EXPECT_FALSE(a.peer->IsRecovering());
  });
  EXPECT_TRUE(a.mouse.switches.empty());
}

}  // namespace
}  // namespace corvane::travex
