// The whole road of a host switch between two computers of one mouse, each with its own
// peer layer host, container, facade and mouse monitor: scripted pointer moves on A run
// into A's right-hand switch zone fast enough, A sends the host-switch message and
// changes the shared mouse's host, and B places its pointer at the mapped point of its
// facing edge; the clipboard hint goes to B; the keyboard linked to the mouse follows it,
// and one that cannot leaves a magnet that B hears of.

#include <gtest/gtest.h>

#include <string>

#include "CrossPlatform/travex/lib/core_cpp/Subscriber.h"
#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/HandshakeBudget.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LogLines.h"
#include "CrossPlatform/travex/src/MouseMonitorThread.h"
#include "CrossPlatform/travex/src/TravexKeyboardLink.h"
#include "CrossPlatform/travex/src/tests/PeerComputer.h"
#include "Platform/runloop/SerialQueue.h"
#include "Simulator/HostSharedDevice.h"

namespace corvane::travex {
namespace {

using testing::MakeBridge;
using testing::PeerComputer;
using testing::TraceRecorder;

constexpr std::uint64_t kMs = 1'000'000;
constexpr std::uint32_t kKeyboard = 0xB3650, kKeyboardUnit = 0x11223344;

// The agent's side of the keyboard: switches it as asked and answers as told.
class KeyboardSwitcher : public Subscriber<ITravexKeyboardLink::HostSwitchEvents> {
 public:
  void OnKeyboardHostSwitch(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t channel,
                            std::shared_ptr<bool> result) override {
    if (deviceId == kKeyboard && unitId == kKeyboardUnit) channels.push_back(channel);
    if (result) *result = answer;
  }
  std::vector<std::int32_t> channels;
  bool answer = true;
};

class HostSwitchRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    orsolo::LayerLog::SetSink(layerLines);
    hosts->change([](sim::HostSlots& h) {
      h.slots.resize(3);
      h.current = 0;
    });
    // B's one screen lies lower and to the right in its own desktop.
    b.systemInfo->monitors = {MonitorInfo(true, Rect(Point(1920, 200), 1280, 800))};
    for (PeerComputer* computer : {&a, &b}) {
      computer->RefreshOwnEntry();
      computer->StartListening();
    }
    auto& config = a.mouse.configuration;
    config.global_settings.enabled = 1;
    config.global_settings.clipboard_sync = true;
    config.global_settings.global_revision = 1;
    config.hostsinfos[0].bridges.insert(MakeBridge(1, "right"));
    config.hostsinfos[0].revision += 1;
    config.hostsinfos[1].bridges.insert(MakeBridge(0, "left"));
    // As the agent's adapter does: the mouse changes host, the linked keyboard follows, and
    // the mouse is no longer active on A, so the moves still on their way from it switch
    // nothing more.
    a.mouse.onSwitch = [this](std::uint32_t index) {
      if (index != a.mouse.pairedIndex) a.mouse.active = false;
      mouse.switchTo(static_cast<std::uint8_t>(index));
      if (keyboardLink) keyboardLink->OnHostSwitch(index);
    };
    b.mouse.warp = &b.pointer;
    for (PeerComputer* computer : {&a, &b}) {
      computer->In([&] {
        computer->travexFacade->Start();
        computer->travexFacade->DeviceConnect(&computer->mouse);
      });
      ASSERT_TRUE(Peer(*computer)->IsStarted());
    }
  }
  void TearDown() override {
    a.Quiesce();
    b.Quiesce();
    orsolo::LayerLog::SetSink(nullptr);
  }

  // A's link of the keyboard that reaches B on its channel 2.
  void LinkKeyboard(bool keyboardAnswers) {
    TravexDeviceConfiguration configuration = a.mouse.configuration;
    configuration.global_settings.linked_keyboard_device_id = kKeyboard;
    configuration.global_settings.linked_keyboard_unit_id = kKeyboardUnit;
    configuration.hostsinfos[0].keyboards_device_info = {KeyboardInfo(kKeyboard, kKeyboardUnit, 0)};
    configuration.hostsinfos[1].keyboards_device_info = {KeyboardInfo(kKeyboard, kKeyboardUnit, 2)};
    a.In([&] {
      keyboardLink = std::make_shared<TravexKeyboardLink>(configuration, a.mouse.info.deviceId, a.mouse.info.unitId, 0);
      keyboardLink->SetPause([](std::chrono::microseconds) {});
      ASSERT_TRUE(keyboard.Subscribe(keyboardLink));
      ASSERT_TRUE(a.travexFacade->SubscribeToKeyboardLink(keyboardLink));
    });
    keyboard.answer = keyboardAnswers;
  }

  // Moves on A at 150 points per second along y = 540 into the zone at x >= 1915.
  void PushIntoTheRightZone() {
    ASSERT_TRUE(main.RunUntil([&] { return a.motion->watching(); }));
    std::uint64_t at = 1000 * kMs;
    for (double x = 1891; x <= 1918; x += 3, at += 20 * kMs) ASSERT_TRUE(a.motion->move(x, 540, at));
    ASSERT_TRUE(main.RunUntil([&] { return !a.mouse.switches.empty(); }));
  }

  static TravexDevicePeer* Peer(PeerComputer& computer) { return computer.travexFacade->Peer(computer.mouse.info); }

  // Until no host has a datagram left to handle (handling one may send more).
  void HandleEveryDatagramSent() {
    ASSERT_TRUE(main.RunUntil([&] {
      const size_t sent = bus->Captured().size();
      a.HandleReceivedDatagrams();
      b.HandleReceivedDatagrams();
      return bus->Captured().size() == sent;
    }));
  }

  void DiscoverAndSettle() {
    a.discoveryMayEnd = false;
    a.In([&] { Peer(a)->StartDiscovery(true); });
    ASSERT_TRUE(main.RunUntil([&] {
      return !Peer(a)->SwitchZones().empty() && a.In([&] { return Peer(a)->IsConnectedToHost("host-b"); }) &&
             b.In([&] { return Peer(b)->IsConnectedToHost("host-a"); }) && !b.mouse.configuration.hostsinfos[0].monitors.empty();
    }));
    a.discoveryMayEnd = true;
    ASSERT_TRUE(main.RunUntil([&] { return a.In([&] { return !Peer(a)->IsDiscovering(); }); }));
  }

  // The peer layer's lines of both computers, for a failure to show what the layer did.
  std::string LayerTail(size_t count) const {
    const auto lines = layerLines->Lines();
    std::string tail;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) tail += lines[i];
    return tail;
  }

  std::shared_ptr<orsolo::testing::LogLines> layerLines = std::make_shared<orsolo::testing::LogLines>();
  TraceRecorder trace;
  testing::MainLoop main;
  std::shared_ptr<net::MemoryDatagramBus> bus = std::make_shared<net::MemoryDatagramBus>();
  PeerComputer a{main, "host-a", "127.0.0.2", 0, bus, true};
  PeerComputer b{main, "host-b", "127.0.0.3", 1, bus, true};
  // The mouse both computers share, with its host slots.
  std::shared_ptr<sim::Guarded<sim::HostSlots>> hosts = std::make_shared<sim::Guarded<sim::HostSlots>>();
  runloop::SerialQueue simulator{"shared-mouse"};
  sim::HostSharedDevice mouse{simulator.loop(), hosts};
  KeyboardSwitcher keyboard;
  std::shared_ptr<TravexKeyboardLink> keyboardLink;
};

TEST_F(HostSwitchRoad, MovesIntoTheRightZoneHandTheMouseAndThePointerToB) {
  ASSERT_NO_FATAL_FAILURE(DiscoverAndSettle());
  ASSERT_EQ(Peer(a)->SwitchZones().size(), 1u);
  ASSERT_NO_FATAL_FAILURE(LinkKeyboard(true));
  ASSERT_NO_FATAL_FAILURE(PushIntoTheRightZone());
  EXPECT_EQ(keyboard.channels, std::vector<std::int32_t>{2}) << "the keyboard follows to its channel of B";
  EXPECT_TRUE(keyboardLink->Magnet().IsOff());
  EXPECT_EQ(a.mouse.switches, std::vector<std::uint32_t>{1});
  EXPECT_EQ(mouse.currentHost(), 1) << "the shared mouse moved to B's channel";
  EXPECT_EQ(a.clipboardHints, std::vector<std::string>{"host-b"});

  ASSERT_TRUE(main.RunUntil([&] { return !b.pointer.Warps().empty(); }));
  // Edge "right" of A: B's pointer enters at the left side of its screen, 540/1080 down it.
  EXPECT_EQ(b.pointer.Warps(), (std::vector<pointing::Position>{{1920, 600}}));
  // B's monitor measures the next move from the placed point with empty filters.
  b.In([&] {
    auto monitor = b.travexFacade->MouseMonitor();
    ASSERT_TRUE(monitor);
    bool consumed = true;
    const auto placed = monitor->LastMouseEvent(consumed);
    EXPECT_EQ(placed.x, 1920);
    EXPECT_EQ(placed.y, 600);
    EXPECT_EQ(placed.xVelocity, 0);
    EXPECT_EQ(placed.yVelocity, 0);
  });
  EXPECT_EQ(trace.count("MouseMonitorThread::SetPreviousPoint(1920.000000, 600.000000)"), 1);
  EXPECT_TRUE(a.pointer.Warps().empty());
}

TEST_F(HostSwitchRoad, AKeyboardThatCannotFollowLeavesAMagnetThatBHears) {
  ASSERT_NO_FATAL_FAILURE(DiscoverAndSettle());
  ASSERT_NO_FATAL_FAILURE(LinkKeyboard(false));
  ASSERT_NO_FATAL_FAILURE(PushIntoTheRightZone());
  EXPECT_EQ(keyboard.channels, std::vector<std::int32_t>{2});
  EXPECT_EQ(keyboardLink->Magnet(), (TravexHostSwitchMagnet{0, 1}));
  // A's magnet reaches B (the desired computer); A itself is not sent to.
  ASSERT_TRUE(main.RunUntil([&] { return !b.mouse.magnets.empty(); }));
  EXPECT_EQ(b.mouse.magnets, (std::vector<std::vector<int>>{{0, 1, 1}}));
  EXPECT_TRUE(a.mouse.magnets.empty());

  // The keyboard turns up on A: the magnet draws it to B, and B hears the magnet is off.
  keyboard.answer = true;
  a.In([&] { EXPECT_TRUE(keyboardLink->OnKeyboardConnect(kKeyboard, kKeyboardUnit, 0)); });
  EXPECT_EQ(keyboard.channels, (std::vector<std::int32_t>{2, 2}));
  ASSERT_TRUE(main.RunUntil([&] { return b.mouse.magnets.size() == 2; }));
  EXPECT_EQ(b.mouse.magnets.back(), (std::vector<int>{0, 1, 0}));
}

TEST_F(HostSwitchRoad, ResigningOnADropsItsConnectionToBAndBecomingActiveFindsItAgain) {
  ASSERT_NO_FATAL_FAILURE(DiscoverAndSettle());
  ASSERT_TRUE(a.host.context->GetConnectionMgr().CheckConnection("host-b"));
  a.In([&] { a.travexFacade->SessionDidResignActive(); });
  EXPECT_FALSE(a.host.context->GetConnectionMgr().CheckConnection("host-b"));
  ASSERT_TRUE(main.RunUntil([&] { return b.In([&] { return !Peer(b)->IsConnectedToHost("host-a"); }); }));
  // B's connection manager reports the ended connection; B's facade tells its mouse, which
  // knows A on channel 0.
  EXPECT_TRUE(main.RunUntil([&] {
    return trace.count("[Travex] -- device PID = 0x000b0340 unitID = 0x5a6b7c8d: host host-a on host index: 0 has "
                       "been disconnected") >= 1;
  }));
  // Some time later (discovery datagrams carry their sender's time: the same ones sent again
  // within a second are copies that each host takes once). Every computer of the test speaks
  // from the loopback address, and a slow run's handshakes may have spent the other's tokens
  // for it: the clocks move on until the buckets are full again. Each host has first handled
  // every datagram of the first discovery: one still queued when the clocks move on would be
  // taken as new, and a new try, the same bytes within the same second, as its copy.
  ASSERT_NO_FATAL_FAILURE(HandleEveryDatagramSent());
  a.host.clock->Advance(orsolo::HandshakeBudget::kCapacity * orsolo::HandshakeBudget::kRefillSeconds);
  b.host.clock->Advance(orsolo::HandshakeBudget::kCapacity * orsolo::HandshakeBudget::kRefillSeconds);
  a.In([&] { a.travexFacade->SessionDidBecomeActive(); });
  a.discoveryMayEnd = false;
  a.In([&] { Peer(a)->StartDiscovery(true); });
  EXPECT_TRUE(main.RunUntil([&] { return a.In([&] { return Peer(a)->IsConnectedToHost("host-b"); }); }))
      << "the peer layer's last lines:\n" << LayerTail(150);
  a.discoveryMayEnd = true;
}

TEST_F(HostSwitchRoad, AfterTheFacadeIsGoneMovesDoNothing) {
  ASSERT_TRUE(main.RunUntil([&] { return a.motion->watching(); }));
  a.In([&] {
    a.travexFacade->DropDevices();
    a.travexFacade.reset();
  });
  ASSERT_TRUE(a.motion->move(1900, 540, 1000 * kMs));
  ASSERT_TRUE(a.motion->move(1918, 540, 1020 * kMs));
  ASSERT_TRUE(main.RunUntil([&] { return trace.count("objectEventHandler(1918.000000, 540.000000)") == 1; }));
  main.RunPending();
  EXPECT_TRUE(a.mouse.switches.empty());
}

}  // namespace
}  // namespace corvane::travex
