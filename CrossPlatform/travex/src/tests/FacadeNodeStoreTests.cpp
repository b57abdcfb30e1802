// The peer-address store's address from the user's defaults: https only, no built-in value.
// Unset (or not https), discovery through the store stays off and the facade says so once;
// pointed at the test's HTTPS server, the layer's publication and fetch reach it.

#include <gtest/gtest.h>

#include <algorithm>

#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreClient.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreDiscovery.h"
#include "CrossPlatform/travex/src/TravexLog.h"
#include "CrossPlatform/travex/src/TravexStartSettings.h"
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

class FacadeNodeStore : public ::testing::Test {
 protected:
  void SetUp() override {
    a.environment->nodeStoreCaFile = caFile.path();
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
  orsolo::NodeStoreClient& Client() { return a.host.context->GetNodeStoreDiscovery().GetClient(); }

  testing::TraceRecorder trace;
  corv::testing::TestCertificateAuthority ca{"Corvane Test Store CA"};
  MockHttpsServer server{ca.issueForLoopback()};
  corv::testing::TemporaryFile caFile{ca.certificatePem()};
  testing::MainLoop main;
  PeerComputer a{"host-a", "127.0.0.2", 0, {}, true};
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

}  // namespace
}  // namespace corvane::travex
