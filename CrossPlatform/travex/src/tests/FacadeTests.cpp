// The facade's own work: the pointer of an arriving mouse placed at the facing edge, the
// global packets' envelope, the peers' discovery events relayed to the adapters, and a
// mouse's default configuration.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "CrossPlatform/travex/src/GlobalPacketEnvelope.h"
#include "CrossPlatform/travex/src/Travex.h"
#include "CrossPlatform/travex/src/TravexHostSwitchMessage.h"
#include "CrossPlatform/travex/src/tests/PeerComputer.h"

namespace corvane::travex {
namespace {

using testing::PeerComputer;

class Facade : public ::testing::Test {
 protected:
  void SetUp() override {
    a.systemInfo->monitors = {MonitorInfo(true, Rect(Point(0, 0), 1920, 1080)),
                              MonitorInfo(false, Rect(Point(1920, 0), 1280, 1024))};
    a.In([&] {
      travex =
          std::make_shared<Travex>(a.environment->clock, a.environment->systemInfo, a.environment->mainLoop, a.context);
      travex->DeviceConnect(&a.mouse);
    });
  }
  void TearDown() override {
    a.In([&] { travex.reset(); });
  }

  testing::TraceRecorder trace;
  testing::MainLoop main;
  PeerComputer a{main, "host-a", "127.0.0.2", 1};
  std::shared_ptr<Travex> travex;
};

TEST_F(Facade, ArrivingPointerIsPlacedOnTheFacingEdgeOfTheChosenMonitor) {
  using Monitors = std::vector<TravexMonitorInfo>;
  auto monitor = [](std::int64_t x, std::int64_t y, std::uint32_t w, std::uint32_t h) {
    return TravexMonitorInfo(MonitorInfo(false, Rect(Point(x, y), w, h)));
  };
  const Monitors one{monitor(0, 0, 1920, 1080)};
  struct Case {
    const char* name;
    Monitors target;
    TravexHostSwitchMessage message;
    std::vector<std::pair<float, float>> placed;
    const char* line;
  };
  const DeviceInfo mouse = a.mouse.info;
  const Case cases[] = {
      {"left the other computer by its right edge", one, {mouse, 0, 1, 3, 540, 1920, 1080, "right"}, {{0, 540}}, ""},
      {"by its left edge", one, {mouse, 0, 1, 3, 540, 1920, 1080, "left"}, {{1920, 540}}, ""},
      {"by its bottom edge", one, {mouse, 0, 1, 1280, 4, 2560, 1440, "bottom"}, {{960, 0}}, ""},
      {"by its top edge", one, {mouse, 0, 1, 640, 4, 2560, 1440, "top"}, {{480, 1080}}, ""},
      {"left edge: the monitor reaching farthest right",
       {monitor(0, 0, 1920, 1080), monitor(1920, 0, 1280, 800)},
       {mouse, 0, 1, 3, 540, 1920, 1080, "left"},
       {{3200, 400}},
       "[Travex] Using new monitor"},
      {"right edge: the leftmost monitor stays first",
       {monitor(0, 0, 1920, 1080), monitor(1920, 0, 1280, 800)},
       {mouse, 0, 1, 3, 540, 1920, 1080, "right"},
       {{0, 540}},
       "[Travex] Using original monitor"},
      {"along the edge from the monitor's own start",
       {monitor(1920, 200, 1280, 800)},
       {mouse, 0, 1, 3, 540, 1920, 1080, "right"},
       {{1920, 600}},
       ""},
      {"an edge of no name", one, {mouse, 0, 1, 3, 540, 1920, 1080, "middle"}, {{0, 0}}, ""},
      {"no y resolution", one, {mouse, 0, 1, 3, 540, 1920, 0, "right"}, {}, ""},
      {"a target without monitors", {}, {mouse, 0, 1, 3, 540, 1920, 1080, "right"}, {}, ""},
      {"a source index beyond three", one, {mouse, 3, 1, 3, 540, 1920, 1080, "right"}, {},
       "[Travex] RepositionCursor - invalid source host index: 3"},
      {"a source without monitors", one, {mouse, 2, 1, 3, 540, 1920, 1080, "right"}, {},
       "[Travex] RepositionCursor - no monitor info available for host: 2."},
      {"for another mouse", one, {DeviceInfo(0xB0999, 7, "", ""), 0, 1, 3, 540, 1920, 1080, "right"}, {},
       "[Travex] RepositionCursor - could not find device PID: 0x000b0999 unitID: 0x00000007"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    a.mouse.configuration = testing::ThreeHosts();
    a.mouse.configuration.hostsinfos[0].monitors = one;
    a.mouse.configuration.hostsinfos[1].monitors = test.target;
    a.mouse.pointers.clear();
    trace.clear();
    a.In([&] { travex->RepositionCursor(test.message); });
    EXPECT_EQ(a.mouse.pointers, test.placed);
    if (*test.line) { EXPECT_EQ(trace.count(test.line), 1); }
  }
}

TEST_F(Facade, GlobalPacketsReachTheClipboardOnlyWhenWellFormedAndFromAPairedHost) {
  // The mouse's configuration pairs "alpha" and "bravo"; "charlie" is listed but not paired.
  a.mouse.configuration = testing::ThreeHosts();
  a.mouse.configuration.hostsinfos[2].status = 0;
  struct Received {
    std::string json;
    std::vector<std::uint8_t> binary;
    std::string host;
  };
  std::vector<Received> received;
  a.environment->handleClipboardMessage = [&](const std::string& json, const std::vector<std::uint8_t>& binary,
                                              const std::string& host) { received.push_back({json, binary, host}); };
  auto bytes = [](std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> packet;
    const char* refusal;
  };
  const Case cases[] = {
      {"seven bytes", bytes({0, 0, 0, 0, 0, 0, 0}), "received short buffer (length == 7 bytes)"},
      {"J too big", bytes({5, 0, 0, 0, '{', '}', 0, 0, 0, 0}), "json length is too big (5 bytes) for buffer of 10"},
      {"J + B too big", bytes({2, 0, 0, 0, '{', '}', 3, 0, 0, 0, 1, 2}),
       "buffer too small (12 bytes) for given json 2 and binary 3 lengths"},
      {"a length in the wrong byte order", bytes({0, 0, 0, 2, '{', '}', 0, 0, 0, 0}), "json length is too big"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    trace.clear();
    a.In([&] { travex->HandlePacket("bravo", test.packet); });
    main.RunPending();
    EXPECT_EQ(trace.count(test.refusal, 0), 1);
  }
  EXPECT_TRUE(received.empty());

  GlobalPacketEnvelope full{R"({"message_type":"pasteboard_hint"})", {9, 8, 7}};
  for (const char* stranger : {"echo", "charlie", ""}) {
    SCOPED_TRACE(stranger);
    trace.clear();
    a.In([&] { travex->HandlePacket(stranger, full.Serialize()); });
    main.RunPending();
    EXPECT_EQ(trace.count("is no paired host of a device's configuration: its clipboard message is dropped.", 0), 1);
  }
  EXPECT_TRUE(received.empty());

  a.In([&] { travex->HandlePacket("bravo", bytes({0, 0, 0, 0, 0, 0, 0, 0})); });
  a.In([&] { travex->HandlePacket("alpha", full.Serialize()); });
  main.RunPending();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].json, "");
  EXPECT_TRUE(received[0].binary.empty());
  EXPECT_EQ(received[0].host, "bravo");
  EXPECT_EQ(received[1].json, full.json);
  EXPECT_EQ(received[1].binary, full.binary);
  EXPECT_EQ(received[1].host, "alpha");
}

class Adapter : public Subscriber<ITravex::Events> {
 public:
  void OnAutoDiscoveryStarted(const DeviceInfo&) override { discovery.push_back({-1}); }
  void OnAutoDiscoveryUpdate(const DeviceInfo&, int found, int total) override { discovery.push_back({-2, found, total}); }
  void OnAutoDiscoveryStopped(const DeviceInfo&, bool timedOut, int found, int total) override {
    discovery.push_back({timedOut ? 1 : 0, found, total});
  }
  void OnHostConnected(const DeviceInfo&, const std::string& hostId, std::uint32_t index) override {
    hosts.push_back(hostId + " on " + std::to_string(index));
  }
  std::vector<std::vector<int>> discovery;
  std::vector<std::string> hosts;
};

TEST_F(Facade, DiscoveryEndsAndHostEventsReachTheAdapters) {
  Adapter adapter;
  adapter.Subscribe(std::static_pointer_cast<Producer<ITravex::Events>>(travex));
  a.In([&] {
    travex->OnAutoDiscoveryStarted(a.mouse.info);
    travex->OnAutoDiscoveryUpdate(a.mouse.info, "not passed on", 1, 2);
    travex->OnAutoDiscoveryStopped(a.mouse.info, 0, 2);
    travex->OnAutoDiscoveryStopped(a.mouse.info, 2, 2);
    travex->ProduceHostConnectedEvent(a.mouse.info, "host-b", 0, true);
  });
  EXPECT_EQ(adapter.discovery, (std::vector<std::vector<int>>{{-1}, {-2, 1, 2}, {1, 0, 2}, {0, 2, 2}}))
      << "started, one of two found, then nothing found: timed out, both found: completed";
  EXPECT_EQ(trace.count("[Travex] OnAutoDiscoveryStopped - timed out!; 0 hosts were discovered."), 1);
  EXPECT_EQ(adapter.hosts, std::vector<std::string>{"host-b on 0"});
}

TEST_F(Facade, DefaultConfigurationHoldsThisComputersEntry) {
  TravexDeviceConfiguration config = a.In(
      [&] { return travex->DefaultDeviceConfiguration(a.mouse.info, "receiver", 3, 1, "host-a"); });
  ASSERT_EQ(config.hostsinfos.size(), 3u);
  for (std::uint32_t index = 0; index < 3; ++index) EXPECT_EQ(config.hostsinfos.at(index).host_index, index);
  EXPECT_EQ(config.version, "1.0");
  EXPECT_TRUE(config.global_settings.clipboard_sync);
  EXPECT_EQ(config.created, config.updated);
  EXPECT_TRUE(config.device.Equals(a.mouse.info));
  EXPECT_EQ(config.device.name, a.mouse.info.name);
  EXPECT_EQ(config.current_host, 1u);
  EXPECT_EQ(config.hostsinfos.at(1).host_id, "host-a");
  EXPECT_EQ(config.hostsinfos.at(1).status, 1u);
  EXPECT_EQ(config.hostsinfos.at(1).monitors.size(), 2u);
  EXPECT_EQ(config.created, a.now) << "stamped by the facade's clock";
  EXPECT_EQ(travex->GetDevice(a.mouse.info), &a.mouse);
}

// This computer's entry takes the system and the displays from the system information the
// facade was made with: another facade of the same container context, made with another
// computer's, writes that one's. Neither a facade nor an environment is made without one.
TEST_F(Facade, ThisComputersEntryComesFromTheSystemInformationTheFacadeWasMadeWith) {
  auto other = std::make_shared<testing::ScriptedSystemInfo>();
  other->osVersion = Version(9, 4, 1, 0);
  other->monitors = {MonitorInfo(true, Rect(Point(0, 0), 3840, 2160))};
  a.In([&] {
    auto otherFacade = std::make_shared<Travex>(a.environment->clock, other, a.environment->mainLoop, a.context);
    const TravexDeviceConfiguration mine =
        travex->DefaultDeviceConfiguration(a.mouse.info, "receiver", 3, 1, "host-a");
    const TravexDeviceConfiguration theirs =
        otherFacade->DefaultDeviceConfiguration(a.mouse.info, "receiver", 3, 1, "host-a");
    const HostInfo& own = mine.hostsinfos.at(1);
    EXPECT_EQ(own.monitors.size(), 2u);
    EXPECT_EQ(own.desktop_workarea.width, 1920u);
    EXPECT_EQ(own.os_major_version + "." + own.os_minor_version + "." + own.os_patch_version, "6.1.2");
    const HostInfo& others = theirs.hostsinfos.at(1);
    EXPECT_EQ(others.monitors.size(), 1u);
    EXPECT_EQ(others.desktop_workarea.width, 3840u);
    EXPECT_EQ(others.os_major_version + "." + others.os_minor_version + "." + others.os_patch_version, "9.4.1");

    EXPECT_THROW(Travex(a.environment->clock, nullptr, a.environment->mainLoop, a.context), std::invalid_argument);
    EXPECT_THROW(TravexHostEnvironment(a.environment->clock, nullptr, a.environment->mainLoop), std::invalid_argument);
  });
}

}  // namespace
}  // namespace corvane::travex
