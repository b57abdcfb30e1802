// The facade's table of device peers: a subscribed device gets its peer, one per device
// and unit id; operations on a device without a peer say so and change nothing; a changed
// configuration brought in line with the device; this computer's short host name; a
// display change that refreshes the zones of each mouse with a current host, also when the
// display watcher reports it from its thread.

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "CrossPlatform/travex/src/Travex.h"
#include "CrossPlatform/travex/src/tests/PeerComputer.h"
#include "Platform/pointer/ScreenChanges.h"
#include "testing/netns/ThreadNamespace.h"

namespace corvane::travex {
namespace {

using testing::FakeMouse;
using testing::PeerComputer;

class FacadePeers : public ::testing::Test {
 protected:
  void SetUp() override {
    a.systemInfo->monitors = {MonitorInfo(true, Rect(Point(0, 0), 1920, 1080))};
    a.In([&] {
      travex =
          std::make_shared<Travex>(a.environment->clock, a.environment->systemInfo, a.environment->mainLoop, a.context);
      travex->DeviceConnect(&a.mouse);
    });
  }
  void TearDown() override {
    a.In([&] { travex.reset(); });
  }

  std::vector<std::string> DeviceNames() {
    std::vector<std::string> names;
    for (const DeviceInfo& device : a.In([&] { return travex->Devices(); })) names.push_back(device.name);
    return names;
  }

  testing::TraceRecorder trace;
  testing::MainLoop main;
  PeerComputer a{main, "host-a", "127.0.0.2", 1};
  std::shared_ptr<Travex> travex;
};

struct NamedMouse : FakeMouse {
  NamedMouse(std::uint32_t model, std::uint32_t unit, const char* name) {
    info = travex::DeviceInfo(model, unit, name, "MPM 20.01");
  }
};

// A facade keeps the last known channel of each of its mice for the peers it makes later;
// another facade in the same process keeps its own, and its peer of the same mouse finds
// none.
TEST_F(FacadePeers, EachFacadeKeepsTheLastKnownChannelsOfItsOwnMice) {
  a.In([&] {
    auto peer = travex->AddDevicePeer(&a.mouse);
    ASSERT_TRUE(peer);
    EXPECT_TRUE(peer->SetPairedHostIndex(2));

    FakeMouse sameMouse;  // the same mouse, as another facade's device without a channel now
    sameMouse.pairedIndex = NO_CURRENT_HOST;
    auto other =
        std::make_shared<Travex>(a.environment->clock, a.environment->systemInfo, a.environment->mainLoop, a.context);
    auto othersPeer = other->AddDevicePeer(&sameMouse);
    ASSERT_TRUE(othersPeer);
    EXPECT_EQ(othersPeer->CurrentOrLastKnownPairedHostIndex(), NO_CURRENT_HOST);
    other->DropDevices();

    // The mouse loses its channel here too: this facade's next peer of it finds the last one.
    travex->RemoveDevicePeer(&a.mouse);
    a.mouse.pairedIndex = NO_CURRENT_HOST;
    auto again = travex->AddDevicePeer(&a.mouse);
    ASSERT_TRUE(again);
    EXPECT_NE(again, peer);
    EXPECT_EQ(again->CurrentOrLastKnownPairedHostIndex(), 2u);
  });
}

TEST_F(FacadePeers, SubscribedDevicesGetOnePeerPerDeviceAndUnitId) {
  NamedMouse first(0xB0341, 0x11223344, "First Mouse");
  NamedMouse twin(0xB0341, 0x11223344, "Twin Mouse");
  NamedMouse reading(0xB0341, 0, "Mouse Still Reading");
  a.In([&] {
    ASSERT_TRUE(first.Subscribe(travex));
    ASSERT_TRUE(twin.Subscribe(travex));
    ASSERT_TRUE(reading.Subscribe(travex));
  });
  EXPECT_EQ(trace.count("[Travex] We already have device Twin Mouse in our list... not adding."), 1);
  EXPECT_EQ(DeviceNames(), (std::vector<std::string>{"Test Mouse", "First Mouse"}))
      << "the twin shares the first one's peer; a mouse without its unit id has none yet";
  EXPECT_EQ(travex->GetDevice(twin.info), &first);

  trace.clear();
  a.In([&] { EXPECT_TRUE(first.Subscribe(travex)); });
  EXPECT_EQ(trace.count("OnSubscriptionAdded"), 0) << "a second subscription adds nothing";

  a.In([&] { twin.Unsubscribe(travex); });
  EXPECT_EQ(travex->GetDevice(first.info), &first) << "the twin leaving takes the first one's peer along";
  a.In([&] { first.Unsubscribe(travex); });
  EXPECT_EQ(travex->GetDevice(first.info), nullptr);
  EXPECT_EQ(DeviceNames(), std::vector<std::string>{"Test Mouse"});

  trace.clear();
  a.In([&] { travex->RemoveDevicePeer(&first); });
  EXPECT_EQ(trace.count("[Travex] Unsubscribing device First Mouse, which we don't have in our list anyway."), 1);

  trace.clear();
  a.In([&] {
    EXPECT_TRUE(
        std::make_shared<Travex>(a.environment->clock, a.environment->systemInfo, a.environment->mainLoop, a.context)
            ->Devices()
            .empty());
  });
  EXPECT_EQ(trace.count("-travexapi- exit, 0 devices"), 1);
}

TEST_F(FacadePeers, OperationsOnADeviceWithoutPeerSaySoAndMakeNone) {
  NamedMouse stranger(0xB0342, 0x55667788, "Stranger");
  TravexDeviceConfiguration configuration = testing::ThreeHosts();
  struct Case {
    const char* operation;
    std::function<bool()> call;
  };
  const Case cases[] = {
      {"StartDiscovery", [&] { travex->StartDiscovery(&stranger, 10000, true); return false; }},
      {"StopDiscovery", [&] { travex->StopDiscovery(&stranger); return false; }},
      {"UpdateSwitchZones", [&] { return travex->UpdateSwitchZones(&stranger, configuration); }},
      {"SynchronizeSettingsWhenConnected", [&] { travex->SynchronizeSettingsWhenConnected(&stranger, true); return false; }},
      {"SetPairedHostIndex", [&] { return travex->SetPairedHostIndex(&stranger, 1); }},
      {"IsConnectedToHost", [&] { return travex->IsConnectedToHost(&stranger, "bravo"); }},
      {"FireHostConnectedStateEvents", [&] { travex->FireHostConnectedStateEvents(&stranger); return false; }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.operation);
    trace.clear();
    EXPECT_FALSE(a.In(test.call));
    EXPECT_EQ(trace.count(std::string("[Travex] Travex::") + test.operation +
                              "() could not find device PID = 0x000b0342, unitID = 0x55667788",
                          kTraceError),
              1);
    EXPECT_EQ(DeviceNames(), std::vector<std::string>{"Test Mouse"});
  }
  trace.clear();
  a.In([&] { travex->OnHostSwitchMagnetChange(0xB0342, 0x55667788, 0, 1, true); });
  EXPECT_EQ(trace.count("could not find"), 0) << "a magnet of a mouse not served here is ignored quietly";
  EXPECT_TRUE(stranger.magnets.empty());
}

TEST_F(FacadePeers, AChangedConfigurationIsTheDevicesWithItsPairedHostStateInLine) {
  using State = PairedHostConfiguredStateEnum;
  struct Case {
    const char* name;
    std::uint32_t paired;
    bool configured;
    State before, after;
    const char* line;
  };
  const Case cases[] = {
      {"no paired host", NO_CURRENT_HOST, true, PairedHostConfiguredStateNotDetermined,
       PairedHostConfiguredStateNotDetermined, nullptr},
      {"configured record, state unknown", 1, true, PairedHostConfiguredStateNotDetermined,
       PairedHostConfiguredStateConfigured, "-- previous: unknown current: configured"},
      {"record not configured, state configured", 1, false, PairedHostConfiguredStateConfigured,
       PairedHostConfiguredStateNotConfigured, "-- previous: configured current: not configured"},
      {"already in line", 1, true, PairedHostConfiguredStateConfigured, PairedHostConfiguredStateConfigured, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    a.mouse.configuration = testing::ThreeHosts();
    a.mouse.configuration.version = "0.9";
    a.mouse.configuration.updated = 5;
    a.mouse.configuration.hostsinfos[1].configured = test.configured;
    a.mouse.pairedIndex = test.paired;
    a.mouse.state = test.before;
    TravexDeviceConfiguration held;
    held.version = "stale";
    a.now += 1000;
    trace.clear();
    a.In([&] { travex->OnDeviceConfigurationChanged(&a.mouse, held); });
    EXPECT_EQ(held.version, "0.9") << "the device's configuration";
    EXPECT_EQ(held.updated, a.now) << "stamped by the facade's clock";
    EXPECT_EQ(a.mouse.state, test.after);
    EXPECT_EQ(trace.count("has changed configured state."), test.line ? 1 : 0);
    if (test.line) {
      EXPECT_EQ(trace.count(test.line), 1);
    }
  }
}

TEST_F(FacadePeers, TheShortHostNameIsThePartBeforeTheFirstDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"desk-a.corp.example", "desk-a"}, {"desk-b", "desk-b"}, {".hidden", ""}, {"desk-c.", "desk-c"}};
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    std::string whyNot;
    // Checked where the host name is set: a user's helper process keeps what it reads.
    if (!corv::testing::RunWithHostName(name, [&] { EXPECT_EQ(travex->currentHostOnly(), expected); }, whyNot))
      GTEST_SKIP() << whyNot;
  }
}

TEST_F(FacadePeers, ADisplayChangeRefreshesTheZonesOfMiceWithACurrentHostOnly) {
  a.mouse.configuration = testing::ThreeHosts();
  a.mouse.configuration.global_settings.enabled = 1;
  a.mouse.configuration.hostsinfos[1].bridges.insert(testing::MakeBridge(0, "left"));
  NamedMouse away(0xB0343, 0x0A0B0C0D, "Away Mouse");
  away.pairedIndex = NO_CURRENT_HOST;
  away.configuration = a.mouse.configuration;
  a.In([&] { ASSERT_TRUE(away.Subscribe(travex)); });
  ASSERT_TRUE(travex->Peer(a.mouse.info)->SwitchZones().empty());

  a.In([&] { travex->OnDisplayDidChange(); });
  main.RunPending();
  EXPECT_FALSE(travex->Peer(a.mouse.info)->SwitchZones().empty()) << "zones along this computer's left edge";
  EXPECT_TRUE(travex->Peer(away.info)->SwitchZones().empty());
  EXPECT_EQ(trace.count("Skipping monitor and switch zone update due to currentHostIndex == NO_CURRENT_HOST"), 1);
  EXPECT_EQ(a.mouse.stores + away.stores, 0) << "the refreshed copy is not stored";
  a.In([&] { away.Unsubscribe(travex); });
}

TEST_F(FacadePeers, TheDisplayWatchersNoticeRefreshesTheZonesOnTheMainThread) {
  struct QuietWatcher : pointing::ScreenChanges {};
  std::function<void()> changed;
  a.environment->makeScreenWatcher = [&](std::function<void()> callback) -> std::unique_ptr<pointing::ScreenChanges> {
    changed = std::move(callback);
    return std::make_unique<QuietWatcher>();
  };
  a.mouse.configuration = testing::ThreeHosts();
  a.mouse.configuration.global_settings.enabled = 1;
  a.mouse.configuration.hostsinfos[1].bridges.insert(testing::MakeBridge(0, "left"));
  a.In([&] { travex->Start(); });
  ASSERT_TRUE(changed) << "the facade watches the displays once started";

  std::thread([&] { changed(); }).join();
  EXPECT_TRUE(travex->Peer(a.mouse.info)->SwitchZones().empty()) << "nothing done on the watcher's thread";
  main.RunPending();
  EXPECT_FALSE(travex->Peer(a.mouse.info)->SwitchZones().empty());
  EXPECT_EQ(trace.count("-travexsys- enter"), 1);
  a.In([&] {
    travex->UnloadMouseMonitor();
    travex.reset();
  });
}

}  // namespace
}  // namespace corvane::travex
