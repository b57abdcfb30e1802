// The facade on a computer with fresh defaults: the ports and discovery switches the peer
// layer starts with, the peer-address store switched on later, the session resigning and
// coming back, and a port the layer had to change kept for the next start; the
// peer-address store's address (https only, no built-in value: unset, the store stays off
// and the facade says so once; pointed at the test's HTTPS server, publication and fetch
// reach it); the feature's registrations in the container.

#include <gtest/gtest.h>

#include <algorithm>

#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreClient.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreDiscovery.h"
#include "CrossPlatform/travex/src/AsyncJobManager.h"
#include "CrossPlatform/travex/src/TravexIoC.h"
#include "CrossPlatform/travex/src/TravexStartSettings.h"
#include "CrossPlatform/travex/src/TravexSwitchZone.h"
#include "CrossPlatform/travex/src/tests/PeerComputer.h"
#include "CrossPlatform/travex/src/tests/TravexTestRig.h"
#include "testing/https/MockHttpsServer.h"
#include "testing/https/TestCertificates.h"

namespace corvane::travex {
namespace {

using corv::testing::MockHttpsServer;
using corv::testing::RecordedRequest;
using corv::testing::ScriptedReply;
using testing::PeerComputer;

TEST(FacadeStartSettings, PortsAndDiscoverySwitchesFromTheDefaults) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::int64_t>> stored;
    std::uint16_t connectionPort, nodeStorePort;
    bool broadcast, nodeStore;
  };
  const Case cases[] = {
      {"fresh defaults", {}, 59866, 59868, true, false},
      {"65536 counts as 0", {{"TravexConnectionPort", 65536}, {"NodeStorePort", 65536}}, 59866, 59868, true, false},
      {"only the low 16 bits", {{"TravexConnectionPort", 70000}, {"NodeStorePort", 4000}}, 4464, 4000, true, false},
      {"broadcast off", {{"BroadcastDiscovery", 0}}, 59866, 59868, false, false},
      {"broadcast any other value", {{"BroadcastDiscovery", 5}}, 59866, 59868, true, false},
      {"peer-address store 1, but no address of it", {{"NodeStoreDiscovery", 1}}, 59866, 59868, true, false},
      {"peer-address store 2", {{"NodeStoreDiscovery", 2}}, 59866, 59868, true, false},
      {"peer-address store 0", {{"NodeStoreDiscovery", 0}}, 59866, 59868, true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto folder = PeerComputer::MakeFolder();
    defaults::UserDefaults userDefaults("com.corvane.tarsel", folder);
    for (const auto& [key, value] : test.stored) ASSERT_TRUE(userDefaults.set(key, value));
    const TravexStartSettings start = TravexStartSettings::Read(userDefaults);
    EXPECT_EQ(start.connectionPort, test.connectionPort);
    EXPECT_EQ(start.nodeStorePort, test.nodeStorePort);
    EXPECT_EQ(start.discoveries[0], test.broadcast);
    EXPECT_EQ(start.discoveries[1], test.nodeStore);
    std::filesystem::remove_all(folder);
  }
}

class FacadeStart : public ::testing::Test {
 protected:
  void SetUp() override {
    a.StartListening();
    a.In([&] {
      a.travexFacade->Start();
      a.travexFacade->DeviceConnect(&a.mouse);
    });
  }
  void TearDown() override { a.Quiesce(); }

  bool CloudDiscoveryOn() {
    a.host.context->GetDiscoveryMgr().Flush();
    return a.host.context->GetDiscoveryMgr().IsDiscoveryEnabled(orsolo::GlobalInfo::kNodeStore);
  }

  testing::MainLoop main;
  PeerComputer a{main, "host-a", "127.0.0.2", 0, {}, true};
};

TEST_F(FacadeStart, EnableCloudDiscoveryUnlessTheDefaultsSayZero) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> stored;
    bool on;
  };
  const Case cases[] = {{"absent", std::nullopt, true}, {"1", 1, true}, {"2", 2, true}, {"0", 0, false}};
  // The store has an address (a port nothing listens on: its requests fail at once).
  a.userDefaults->set(TravexStartSettings::kNodeStoreUrlKey, std::string("https://127.0.0.1:1"));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    a.host.context->GetDiscoveryMgr().EnableDiscovery(orsolo::GlobalInfo::kNodeStore, false, 1, std::chrono::seconds(1));
    ASSERT_FALSE(CloudDiscoveryOn());
    if (test.stored) a.userDefaults->set(TravexStartSettings::kNodeStoreDiscoveryKey, *test.stored);
    else a.userDefaults->remove(TravexStartSettings::kNodeStoreDiscoveryKey);
    a.In([&] { a.travexFacade->EnableCloudDiscovery(); });
    EXPECT_EQ(CloudDiscoveryOn(), test.on);
  }
}

TEST_F(FacadeStart, ResigningStopsTheLayerAndBecomingActiveStartsItAgain) {
  ASSERT_TRUE(a.host.context->GetDiscoveryMgr().IsStarted());
  TravexDevicePeer* peer = a.travexFacade->Peer(a.mouse.info);
  ASSERT_TRUE(peer && peer->IsStarted());
  ASSERT_TRUE(a.Record()) << "the mouse's record in the peer layer";

  a.In([&] { a.travexFacade->SessionDidResignActive(); });
  a.host.context->GetDiscoveryMgr().Flush();
  EXPECT_FALSE(a.host.context->GetDiscoveryMgr().IsStarted());
  std::vector<std::shared_ptr<orsolo::Device>> devices;
  a.host.context->GetDeviceMgr().GetDevices(devices);
  EXPECT_TRUE(devices.empty());
  EXPECT_FALSE(peer->IsStarted());

  a.In([&] { a.travexFacade->SessionDidBecomeActive(); });
  a.host.context->GetDiscoveryMgr().Flush();
  EXPECT_TRUE(a.host.context->GetDiscoveryMgr().IsStarted());
  EXPECT_TRUE(peer->IsStarted());
  // Again without a resign first: still started, still active.
  a.In([&] { a.travexFacade->SessionDidBecomeActive(); });
  a.host.context->GetDiscoveryMgr().Flush();
  EXPECT_TRUE(a.host.context->GetDiscoveryMgr().IsStarted());
  EXPECT_TRUE(peer->IsStarted());
}

TEST_F(FacadeStart, APortTheLayerHadToChangeIsStoredForTheNextStart) {
  a.host.context->GetGlobalInfo().SetDiscoveryMgrPort(41234);
  a.host.context->GetGlobalInfo().SetNodeStoreDiscoveryPort(41235);
  EXPECT_EQ(a.userDefaults->integerForKey(TravexStartSettings::kConnectionPortKey), 41234);
  EXPECT_EQ(a.userDefaults->integerForKey(TravexStartSettings::kNodeStorePortKey), 41235);
  // What the next start reads.
  defaults::UserDefaults again("com.corvane.tarsel", a.folder);
  EXPECT_EQ(TravexStartSettings::Read(again).connectionPort, 41234);
  EXPECT_EQ(TravexStartSettings::Read(again).nodeStorePort, 41235);
}

constexpr const char* kUnsetLine = "The peer-address store has no https address";

TEST(FacadeNodeStoreSettings, OnlyAnHttpsUrlWithAHostIsTheStoresAddress) {
  const struct {
    const char* stored;
    const char* url;  // as taken; empty: unset
  } cases[] = {
      {"https://store.example", "https://store.example"},
      {"HTTPS://store.example:8443/", "HTTPS://store.example:8443"},
      {"https://127.0.0.1:4443/peers//", "https://127.0.0.1:4443/peers"},
      {"https://[fe80::1]:443", "https://[fe80::1]:443"},
      {"http://store.example", ""},
      {"ftp://store.example", ""},
      {"store.example", ""},
      {"https://", ""},
      {"https:///path", ""},
      {"https://user:secret@store.example", ""},
      {"https://store.example:", ""},
      {"https://store.example:12a", ""},
      {"https://store example", ""},
      {"https://store.example/\npath", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const auto folder = PeerComputer::MakeFolder();
    defaults::UserDefaults userDefaults("com.corvane.tarsel", folder);
    ASSERT_TRUE(userDefaults.set(TravexStartSettings::kNodeStoreUrlKey, std::string(c.stored)));
    ASSERT_TRUE(userDefaults.set(TravexStartSettings::kNodeStoreDiscoveryKey, std::int64_t{1}));
    const TravexStartSettings start = TravexStartSettings::Read(userDefaults);
    EXPECT_EQ(start.nodeStoreUrl, c.url);
    EXPECT_EQ(TravexStartSettings::NodeStoreUrl(userDefaults), c.url);
    // The store's switch at start holds only with an address.
    EXPECT_EQ(start.discoveries[1], std::string(c.url) != "");
    std::filesystem::remove_all(folder);
  }
}

ScriptedReply Records(const std::string& peerAddress) {
  ScriptedReply reply;
  // Each record's data is a JSON text of its own.
  reply.body = "{\"items\":[{\"subkey\":\"host-b-1\",\"data\":\"{\\\"version\\\":1,\\\"discovery\\\":{\\\"port\\\":59868},"
               "\\\"addresses\\\":[\\\"" + peerAddress + "\\\"]}\"}]}";
  return reply;
}

// The facade with the test's HTTPS server and its certificate authority at hand.
class FacadeNodeStore : public FacadeStart {
 protected:
  void SetUp() override {
    a.environment->nodeStoreCaFile = caFile.path();
    FacadeStart::SetUp();
  }
  orsolo::NodeStoreClient& Client() { return a.host.context->GetNodeStoreDiscovery().GetClient(); }

  testing::TraceRecorder trace;
  corv::testing::TestCertificateAuthority ca{"Corvane Test Store CA"};
  MockHttpsServer server{ca.issueForLoopback()};
  corv::testing::TemporaryFile caFile{ca.certificatePem()};
};

TEST_F(FacadeNodeStore, WithoutAnHttpsAddressTheStoreStaysOffSaysSoOnceAndIsNeverAsked) {
  for (const char* stored : {"", "http://127.0.0.1:1"}) {
    SCOPED_TRACE(stored);
    if (*stored) a.userDefaults->set(TravexStartSettings::kNodeStoreUrlKey, std::string(stored));
    for (int i = 0; i < 3; ++i) a.In([&] { a.travexFacade->EnableCloudDiscovery(); });
    EXPECT_FALSE(CloudDiscoveryOn());
  }
  EXPECT_EQ(trace.count(kUnsetLine), 1);
  // The layer's client has no store either: a fetch asks nobody.
  ASSERT_NE(a.Record(), nullptr);
  EXPECT_TRUE(Client().GetPeerAddresses(a.Record()).empty());
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(FacadeNodeStore, PointedAtTheTestServerPublicationAndFetchReachIt) {
  ASSERT_NE(a.Record(), nullptr);
  const std::string key = orsolo::NodeStoreClient::GetDeviceKey(*a.Record());
  server.handle("/store/" + key, [](const RecordedRequest&) { return Records("10.231.0.2"); });
  server.handle("/fetch/" + key, [](const RecordedRequest&) { return Records("10.231.0.3"); });
  a.userDefaults->set(TravexStartSettings::kNodeStoreUrlKey, server.url() + "/");
  a.In([&] { a.travexFacade->EnableCloudDiscovery(); });
  EXPECT_TRUE(CloudDiscoveryOn());
  EXPECT_EQ(trace.count(kUnsetLine), 0);
  ASSERT_TRUE(server.waitForRequests(1));
  EXPECT_EQ(server.requests().front().method, "POST");
  EXPECT_EQ(server.requests().front().path, "/store/" + key);
  // Once this host's record is published and the peers' addresses are older than 5 s, a
  // lookup fetches them.
  Client().Flush();
  a.host.context->GetDiscoveryMgr().Flush();
  a.host.clock->Advance(orsolo::NodeStoreClient::kPeerAddressesLifetime + 1);
  auto addresses = Client().GetPeerAddresses(a.Record());
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses.front().ToString(), "10.231.0.3:59868");
  const auto requests = server.requests();
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                          [&](const RecordedRequest& r) { return r.method == "GET" && r.path == "/fetch/" + key; }));
}

TEST(FacadeRegistrations, EarlierFactoriesStayAndEveryZoneIsNew) {
  testing::MainLoop main;
  // This computer registered its own facade before the feature's registrations.
  PeerComputer a{main, "host-a", "127.0.0.2", 0};
  a.In([&] {
    IoC::EnsurePlatformRegistered();
    IoC::EnsurePlatformRegistered();
    auto facade = ::corvane::IoC::Resolve<std::shared_ptr<ITravex>>();
    EXPECT_EQ(facade, std::static_pointer_cast<ITravex>(a.feature));
    EXPECT_EQ(::corvane::IoC::Resolve<std::shared_ptr<AsyncJobManager>>(),
              ::corvane::IoC::Resolve<std::shared_ptr<AsyncJobManager>>());
    auto zone = [&] {
      return ::corvane::IoC::Resolve<std::shared_ptr<TravexSwitchZone>, std::shared_ptr<ITravex>, ITravexDevice*,
                                     std::string, Rect, double, double, std::vector<Rect>, std::string>(
          facade, &a.mouse, "host-b", Rect(Point(1915, 0), 5, 1080), 100.0, 0.0, std::vector<Rect>{}, "right");
    };
    auto first = zone(), second = zone();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->TargetHostId(), "host-b");
    EXPECT_EQ(second->Edge(), "right");
    EXPECT_EQ(second->Device(), &a.mouse);
  });
}

}  // namespace
}  // namespace corvane::travex
