// The facade's own work: the pointer of an arriving mouse placed at the entry edge, the
// peers' discovery events relayed to the adapters, and a mouse's default configuration.

#include <gtest/gtest.h>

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
    a.In([&] { travex->DeviceConnect(&a.mouse); });
  }
  void TearDown() override {
    a.In([&] { travex.reset(); });
  }

  testing::MainLoop main;
  PeerComputer a{"host-a", "127.0.0.2", 1};
  std::shared_ptr<Travex> travex = std::make_shared<Travex>();
};

TEST_F(Facade, ArrivingPointerEntersAtTheOppositeEdge) {
  struct Case {
    const char* name;
    TravexHostSwitchMessage message;
    std::vector<std::pair<float, float>> placed;
  };
  const DeviceInfo mouse = a.mouse.info;
  const Case cases[] = {
      {"left another computer by its right edge", {mouse, 0, 1, 3, 540, 1920, 1080, "right"}, {{0, 540}}},
      {"left by its left edge", {mouse, 2, 1, 0, 540, 2560, 1080, "left"}, {{3199, 512}}},
      {"left by its bottom edge", {mouse, 0, 1, 1280, 4, 2560, 1440, "bottom"}, {{960, 0}}},
      {"beyond the edge's end", {mouse, 0, 1, 3, 5000, 1920, 1080, "right"}, {{0, 1079}}},
      {"for another host slot", {mouse, 0, 2, 3, 540, 1920, 1080, "right"}, {}},
      {"for another mouse", {DeviceInfo(0xB0999, 7, "", ""), 0, 1, 3, 540, 1920, 1080, "right"}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    a.mouse.pointers.clear();
    a.In([&] { travex->RepositionCursor(test.message); });
    EXPECT_EQ(a.mouse.pointers, test.placed);
  }
}

class Adapter : public Subscriber<ITravex::Events> {
 public:
  void OnAutoDiscoveryStopped(const DeviceInfo&, bool timedOut, int found, int total) override {
    stops.push_back({timedOut ? 1 : 0, found, total});
  }
  void OnHostConnected(const DeviceInfo&, const std::string& hostId, std::uint32_t index) override {
    hosts.push_back(hostId + " on " + std::to_string(index));
  }
  std::vector<std::vector<int>> stops;
  std::vector<std::string> hosts;
};

TEST_F(Facade, DiscoveryEndsAndHostEventsReachTheAdapters) {
  Adapter adapter;
  adapter.Subscribe(std::static_pointer_cast<Producer<ITravex::Events>>(travex));
  a.In([&] {
    travex->OnAutoDiscoveryStopped(a.mouse.info, 0, 2);
    travex->OnAutoDiscoveryStopped(a.mouse.info, 2, 2);
    travex->ProduceHostConnectedEvent(a.mouse.info, "host-b", 0, true);
  });
  EXPECT_EQ(adapter.stops, (std::vector<std::vector<int>>{{1, 0, 2}, {0, 2, 2}})) << "nothing found: timed out";
  EXPECT_EQ(adapter.hosts, std::vector<std::string>{"host-b on 0"});
}

TEST_F(Facade, DefaultConfigurationHoldsThisComputersEntry) {
  TravexDeviceConfiguration config = a.In(
      [&] { return travex->DefaultDeviceConfiguration(a.mouse.info, "receiver", 3, 1, "host-a"); });
  EXPECT_EQ(config.hostsinfos.size(), 3u);
  EXPECT_EQ(config.current_host, 1u);
  EXPECT_EQ(config.hostsinfos.at(1).host_id, "host-a");
  EXPECT_EQ(config.hostsinfos.at(1).status, 1u);
  EXPECT_EQ(config.hostsinfos.at(1).monitors.size(), 2u);
  EXPECT_GT(config.created, 0);
  EXPECT_EQ(travex->GetDevice(a.mouse.info), &a.mouse);
}

}  // namespace
}  // namespace corvane::travex
