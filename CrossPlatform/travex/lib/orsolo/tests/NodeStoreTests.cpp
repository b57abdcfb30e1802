// The peer-address store: its replies read (a table), the client against a fake store
// (an HTTPS server of the test's own with a certificate authority made at test time) on a
// fake clock, and node-store discovery between host contexts on the in-memory bus.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreClient.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreDiscovery.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreReply.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LogLines.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LoopbackHosts.h"
#include "Platform/net/Exception.h"
#include "testing/https/MockHttpsServer.h"
#include "testing/https/TestCertificates.h"

namespace corvane::orsolo {
namespace {

using corv::testing::MockHttpsServer;
using corv::testing::RecordedRequest;
using corv::testing::ScriptedReply;
using testing::LogLines;
using testing::LoopbackHost;


// Builds store replies as JSON text, checks the reply reader against a table of them, then drives
// the client over HTTPS against a scripted store and lets two hosts meet through it. Records
// posted by a client stay in the fake store's map and come back in later answers, so a test's
// result depends on the requests before it. Time moves only when a test advances the host's clock,
// which lets cache lifetimes be checked to the second. The fixtures install a log sink that is
// shared by the whole process and remove it afterwards.
std::string Item(const std::string& subkey, const std::string& data) {
  std::string escaped;
  for (char c : data) {
    // The record travels as a JSON string inside JSON, so {"port":1} has to become {\"port\":1}.
    // Only quotes and backslashes are escaped, and the subkey is not, so test data must stay free
    // of control characters.
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return "{\"subkey\":\"" + subkey + "\",\"data\":\"" + escaped + "\"}";
}

// Port and addresses go in as raw JSON, not as quoted strings. This lets a case pass 59868.9 as
// the port, or a plain string where the reader expects a list.
std::string Record(const std::string& port, const std::string& addresses) {
  return "{\"version\":1,\"discovery\":{\"devid\":1,\"serial\":2,\"channel\":0,\"port\":" + port +
         "},\"addresses\":" + addresses + "}";
}

std::string Items(const std::vector<std::string>& items) {
  std::string text = "{\"items\":[";
  for (size_t i = 0; i < items.size(); ++i) text += (i ? "," : "") + items[i];
  return text + "]}";
}

// Keeps order and duplicates, so comparing the result with a list also checks the order in which
// addresses were read.
std::vector<std::string> Texts(const std::vector<net::SocketAddress>& addresses) {
  std::vector<std::string> texts;
  for (const auto& address : addresses) texts.push_back(address.ToString());
  return texts;
}

struct ReplyCase {
  const char* name;
  std::string body;
  std::vector<std::string> addresses;
  // Null means the log is not checked, not that nothing may be logged.
  const char* logged;  // a line the reading logs, or null
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the bytes of the struct.
void PrintTo(const ReplyCase& replyCase, std::ostream* out) { *out << replyCase.name; }

class NodeStoreReplyTest : public ::testing::TestWithParam<ReplyCase> {
 protected:
  void SetUp() override { LayerLog::SetSink(log); }
  // The sink is static and outlives the fixture, so without this later tests would go on writing
  // into this test's log.
  void TearDown() override { LayerLog::SetSink(nullptr); }
  std::shared_ptr<LogLines> log = std::make_shared<LogLines>();
};

TEST_P(NodeStoreReplyTest, ReadsTheAddressesOfEveryGoodElement) {
  const ReplyCase& replyCase = GetParam();
  EXPECT_EQ(Texts(NodeStoreReply::Read(replyCase.body)), replyCase.addresses);
  if (replyCase.logged) {
    // Exactly one match is required, so a line logged twice for the same reply fails too.
    EXPECT_EQ(log->Count(replyCase.logged), 1u) << replyCase.logged;
  }
}

std::string ManyAddresses(size_t count) {
  std::string list = "[";
  for (size_t i = 0; i < count; ++i) list += (i ? ",\"10.231.5." : "\"10.231.5.") + std::to_string(i + 1) + "\"";
  return list + "]";
}

INSTANTIATE_TEST_SUITE_P(
    Replies, NodeStoreReplyTest,
    ::testing::Values(
        ReplyCase{"Empty", Items({}), {}, nullptr},
        ReplyCase{"TwoRecords",
                  Items({Item("host-a-0", Record("59868", "[\"10.231.0.1\",\"10.231.1.1\"]")),
                         Item("host-b-1", Record("59870", "[\"10.231.0.2\"]"))}),
                  {"10.231.0.1:59868", "10.231.1.1:59868", "10.231.0.2:59870"},
                  "Received peer subkey: host-a-0, addresses: 10.231.0.1, 10.231.1.1, port: 59868."},
        ReplyCase{"DuplicatesOnceAtTheirFirstPlace",
                  Items({Item("a", Record("59868", "[\"10.231.0.1\",\"10.231.0.2\"]")),
                         Item("b", Record("59868", "[\"10.231.0.2\",\"10.231.0.1\"]")),
                         Item("c", Record("59869", "[\"10.231.0.1\"]"))}),
                  {"10.231.0.1:59868", "10.231.0.2:59868", "10.231.0.1:59869"}, nullptr},
        ReplyCase{"FloatPortIsTruncatedToItsLowBits",
                  Items({Item("a", Record("59868.9", "[\"10.231.0.1\"]")), Item("b", Record("65537", "[\"10.231.0.2\"]"))}),
                  {"10.231.0.1:59868", "10.231.0.2:1"}, nullptr},
        ReplyCase{"BadElementAloneIsSkipped",
                  Items({Item("a", Record("59868", "[\"10.231.0.1\"]")), Item("b", Record("59868", "\"10.231.0.2\"")),
                         "{\"subkey\":\"c\"}", Item("d", "not json"), Item("e", Record("59868", "[\"10.231.0.4\"]"))}),
                  {"10.231.0.1:59868", "10.231.0.4:59868"}, "value::items[1]::data::addresses is empty."},
        ReplyCase{"HostNamesAndIpv6AreSkipped",
                  Items({Item("a", Record("59868", "[\"store.example\",\"fe80::1\",\"10.231.0.1\",\"10.231.0.1x\"]"))}),
                  {"10.231.0.1:59868"}, "Skipped peer address fe80::1: not an IPv4 address."},
        ReplyCase{"AtMostSixteenAddresses", Items({Item("a", Record("59868", ManyAddresses(20)))}),
                  {"10.231.5.1:59868",  "10.231.5.2:59868",  "10.231.5.3:59868",  "10.231.5.4:59868",
                   "10.231.5.5:59868",  "10.231.5.6:59868",  "10.231.5.7:59868",  "10.231.5.8:59868",
                   "10.231.5.9:59868",  "10.231.5.10:59868", "10.231.5.11:59868", "10.231.5.12:59868",
                   "10.231.5.13:59868", "10.231.5.14:59868", "10.231.5.15:59868", "10.231.5.16:59868"},
                  "Peer addresses beyond 16 ignored."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NodeStoreReplyErrorsTest, ReplyWithoutItemsOrTooLongFails) {
  // A missing member, a member of the wrong type and a root that is not an object must all end in
  // the same message.
  for (const std::string& body : {std::string("{}"), std::string("{\"items\":{}}"), std::string("[]")}) {
    try {
      NodeStoreReply::Read(body);
      // Reached only when Read returns normally; the loop then goes on to the next body.
      ADD_FAILURE() << body;
    } catch (const net::Exception& e) {
      EXPECT_EQ(e.GetMessage(), "value::items is empty.") << body;
    }
  }
  EXPECT_THROW(NodeStoreReply::Read("not json"), net::Exception);
  std::string huge = Items({Item("a", Record("59868", "[\"10.231.0.1\"]"))});
  // The padding goes in before the closing brace, where JSON allows blanks. The text still parses,
  // so its length alone can make Read throw.
  huge.insert(huge.size() - 1, std::string(NodeStoreReply::kMaxBodySize, ' '));
  EXPECT_THROW(NodeStoreReply::Read(huge), net::Exception);
}

ScriptedReply Reply(int status, std::string body) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

// A store of records by device key and subkey, as the service keeps them.
class FakeStore {
 public:
  // The handlers keep a plain pointer to this store, so it must live as long as requests can
  // arrive. Records are filed by subkey alone, whatever the device key, so use one store per key.
  void Serve(MockHttpsServer& server, const std::string& deviceKey) {
    server.handle("/store/" + deviceKey, [this](const RecordedRequest& request) {
      // Answers before touching the map, so a failed POST leaves the earlier records as they were.
      if (status != 200) return Reply(status, "{\"message\":\"unavailable\"}");
      std::lock_guard lock(mutex_);
      // For "subkey=host-a-0" this files the body under "host-a-0". A second POST with the same
      // subkey replaces the first.
      records_[request.query.substr(request.query.find('=') + 1)] = request.body;
      // The answer to a POST lists every record, including the one just stored, so a client learns
      // its peers without a second request.
      return Reply(200, ItemsLocked());
    });
    server.handle("/fetch/" + deviceKey, [this](const RecordedRequest&) {
      std::lock_guard lock(mutex_);
      // Unlike the POST route, this sends the records even with an error status, which the status
      // 500 test relies on.
      return Reply(status, ItemsLocked());
    });
  }
  // Atomic because the test body changes it while handlers read it without taking the mutex.
  std::atomic<int> status{200};

 private:
  // The caller must hold mutex_. Items come out in subkey order, since the map is sorted.
  std::string ItemsLocked() const {
    std::vector<std::string> items;
    for (const auto& [subkey, data] : records_) items.push_back(Item(subkey, data));
    return Items(items);
  }
  std::mutex mutex_;
  std::map<std::string, std::string> records_;
};

class NodeStoreClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LayerLog::SetSink(log);
    device = a.AddDevice(0);
    // The routes contain the device's key, so the device has to exist before the store can be
    // served.
    store.Serve(server, NodeStoreClient::GetDeviceKey(*device));
    Client().SetStore({server.url(), caFile.path()});
  }
  void TearDown() override { LayerLog::SetSink(nullptr); }

  // This is the host's own client, so whatever it has cached carries over between calls within one
  // test.
  NodeStoreClient& Client() { return a.context->GetNodeStoreDiscovery().GetClient(); }
  std::vector<std::string> Fetch() { return Texts(Client().GetPeerAddresses(device)); }
  std::vector<std::string> Methods() {
    std::vector<std::string> methods;
    // Both "/store/" and "/fetch/" are seven characters long, so the cut keeps the route and drops
    // the device key.
    for (const auto& request : server.requests()) methods.push_back(request.method + " " + request.path.substr(0, 7));
    return methods;
  }

  std::shared_ptr<LogLines> log = std::make_shared<LogLines>();
  // Declared ahead of the server and the certificate file because both are initialized from it.
  corv::testing::TestCertificateAuthority ca{"Corvane Test Store CA"};
  MockHttpsServer server{ca.issueForLoopback()};
  corv::testing::TemporaryFile caFile{ca.certificatePem()};
  FakeStore store;
  LoopbackHost a{"host-a", "127.0.0.2"};
  std::shared_ptr<Device> device;
};

TEST_F(NodeStoreClientTest, FirstFetchPostsThisHostsRecordAndLaterOnesGetTheDevicesRecords) {
  // The host's own address comes back because the POST's answer already contains the record it
  // stored.
  EXPECT_EQ(Fetch(), std::vector<std::string>{"127.0.0.2:59868"});
  ASSERT_EQ(server.requests().size(), 1u);
  const RecordedRequest post = server.requests()[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.path, "/store/" + NodeStoreClient::GetDeviceKey(*device));
  EXPECT_EQ(post.query, "subkey=host-a-0");
  // An ASSERT, not an EXPECT, because the next check dereferences the pointer.
  ASSERT_NE(post.header("Content-Type"), nullptr);
  EXPECT_EQ(*post.header("Content-Type"), "application/json");
  rapidjson::Document body;
  body.Parse(post.body.c_str());
  ASSERT_TRUE(body.IsObject());
  EXPECT_EQ(body["version"].GetInt(), 1);
  EXPECT_EQ(body["discovery"]["devid"].GetUint(), testing::kModelId);
  EXPECT_EQ(body["discovery"]["serial"].GetUint(), testing::kUnitId);
  EXPECT_EQ(body["discovery"]["channel"].GetUint(), 0u);
  EXPECT_EQ(body["discovery"]["port"].GetUint(), 59868u);
  EXPECT_STREQ(body["addresses"][0].GetString(), "127.0.0.2");

  // Reused for 5 s, then fetched again, now with GET: the host's record is known.
  a.clock->Advance(5);
  EXPECT_EQ(Fetch(), std::vector<std::string>{"127.0.0.2:59868"});
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(log->Count("Reusing cached peer addresses for device: (45122, 439041101, 0)."), 1u);
  // Six seconds have now passed since the first fetch, one more than the reuse period.
  a.clock->Advance(1);
  EXPECT_EQ(Fetch(), std::vector<std::string>{"127.0.0.2:59868"});
  EXPECT_EQ(Methods(), (std::vector<std::string>{"POST /store/", "GET /fetch/"}));
}

TEST_F(NodeStoreClientTest, PublicationIsSkippedWhileTheCachedRecordIsCurrent) {
  Client().PostHostAddresses();
  Client().PostHostAddresses();
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(log->Count("Not posting addresses for a cached device: (45122, 439041101, 0)."), 1u);
  // The boundary is inclusive: at exactly the lifetime the record still counts as current, and one
  // second later it is posted again.
  a.clock->Advance(NodeStoreClient::kHostAddressesLifetime);
  Client().PostHostAddresses();
  EXPECT_EQ(server.requests().size(), 1u);
  a.clock->Advance(1);
  Client().PostHostAddresses();
  EXPECT_EQ(server.requests().size(), 2u);
  // Another address, or the same ones in another order, is posted at once.
  a.adapters->Set({{"lo", {net::SocketAddress::FromText("127.0.0.2", 0), net::SocketAddress::FromText("10.231.3.1", 0)}, {}}});
  Client().PostHostAddresses();
  a.adapters->Set({{"lo", {net::SocketAddress::FromText("10.231.3.1", 0), net::SocketAddress::FromText("127.0.0.2", 0)}, {}}});
  Client().PostHostAddresses();
  EXPECT_EQ(server.requests().size(), 4u);
  // A failed publication leaves nothing cached, so the next pass posts again.
  store.status = 500;
  // The address list has to change here; with the old one the cached record would still be current
  // and no request would reach the failing store.
  a.adapters->Set({{"lo", {net::SocketAddress::FromText("127.0.0.2", 0)}, {}}});
  Client().PostHostAddresses();
  Client().PostHostAddresses();
  EXPECT_EQ(server.requests().size(), 6u);
  // A disabled device is not posted.
  device->SetEnabled(false);
  Client().PostHostAddresses();
  // The failed posts left nothing cached, so it is the disabled state, not the cache, that holds
  // the count at six.
  EXPECT_EQ(server.requests().size(), 6u);
  EXPECT_EQ(log->Count("Not posting addresses for a disabled device: (45122, 439041101, 0)."), 1u);
}

TEST_F(NodeStoreClientTest, AnswerWithStatus500IsReadLikeAnyOther) {
  // Publishing first makes the later fetch a GET, and the ten-second advance takes it past the
  // reuse period.
  Client().PostHostAddresses();
  store.status = 500;
  a.clock->Advance(10);
  EXPECT_EQ(Fetch(), std::vector<std::string>{"127.0.0.2:59868"});
  EXPECT_EQ(Methods().back(), "GET /fetch/");
}

TEST_F(NodeStoreClientTest, AStoreWhoseCertificateOurCaDidNotIssueIsRefused) {
  corv::testing::TestCertificateAuthority stranger{"Someone Else"};
  MockHttpsServer impostor{stranger.issueForLoopback()};
  FakeStore impostorStore;
  // The impostor serves the same routes with a working store, so only the certificate can explain
  // the empty result. The client still trusts just the fixture's authority.
  impostorStore.Serve(impostor, NodeStoreClient::GetDeviceKey(*device));
  Client().SetStore({impostor.url(), caFile.path()});
  EXPECT_TRUE(Fetch().empty());
  // No request was recorded, so the connection was refused before the device key or addresses were
  // sent.
  EXPECT_TRUE(impostor.requests().empty());
  EXPECT_EQ(log->Count("web::http::http_exception:"), 1u);
}

TEST_F(NodeStoreClientTest, NeitherRequestsNorLogsCarryTheDevicesIdentifier) {
  Fetch();
  // Past the five-second reuse period, so the second fetch really sends a GET and both kinds of
  // request get searched.
  a.clock->Advance(6);
  Fetch();
  Client().HandleDeviceDeleted(device);
  std::string identifier = "5e11a7039c4217d8";  // kRandom in hexadecimal
  std::string storeKey = NodeStoreClient::GetDeviceKey(*device);
  EXPECT_EQ(storeKey.size(), 7u + 64u);
  // One POST and one GET. Deleting the device adds a log line but no request.
  ASSERT_EQ(server.requests().size(), 2u);
  for (const auto& request : server.requests()) {
    EXPECT_EQ((request.path + request.query + request.body).find(identifier), std::string::npos);
    for (const auto& [name, value] : request.headers) EXPECT_EQ(value.find(identifier), std::string::npos);
  }
  for (const auto& line : log->Lines()) {
    EXPECT_EQ(line.find(identifier), std::string::npos) << line;
    // The store key is part of the request path by design, but log lines must show it masked, as
    // in the "orsolo_*" expected below.
    EXPECT_EQ(line.find(storeKey), std::string::npos) << line;
  }
  EXPECT_EQ(log->Count("HTTP DEL addresses for device: (45122, 439041101, 0), uri: " + server.url() +
                       "/erase/orsolo_*?subkey=host-a-0."),
            1u);
}

TEST(NodeStoreKeyTest, HostsOfOneDeviceShareTheKeyAndOtherDevicesDoNot) {
  LoopbackHost a{"host-a", "127.0.0.2"};
  LoopbackHost b{"host-b", "127.0.0.3"};
  auto onA = a.AddDevice(0);
  // Both host and channel differ from the first device, which shows that neither enters the key.
  auto onB = b.AddDevice(2);
  auto other = Device::Create(*a.context, testing::kModelId, testing::kUnitId, 0, testing::kRandom, "other-password");
  EXPECT_EQ(NodeStoreClient::GetDeviceKey(*onA), NodeStoreClient::GetDeviceKey(*onB));
  EXPECT_NE(NodeStoreClient::GetDeviceKey(*onA), NodeStoreClient::GetDeviceKey(*other));
  EXPECT_EQ(NodeStoreClient::GetDeviceKey(*onA).rfind("orsolo_", 0), 0u);
}

// Two hosts on the bus, on channels 0 and 1, find each other through the fake store.
TEST(NodeStoreDiscoveryTest, HostsFindEachOtherThroughTheStoreAndTheLowerChannelConnects) {
  corv::testing::TestCertificateAuthority ca{"Corvane Test Store CA"};
  MockHttpsServer server{ca.issueForLoopback()};
  corv::testing::TemporaryFile caFile{ca.certificatePem()};
  auto bus = std::make_shared<net::MemoryDatagramBus>();
  LoopbackHost a{"host-a", "127.0.0.2", bus};
  LoopbackHost b{"host-b", "127.0.0.3", bus};
  FakeStore store;
  std::shared_ptr<Device> deviceA;
  for (auto* host : {&a, &b}) {
    // Replaces real waiting with an immediate return, so pauses between discovery rounds cost the
    // test no time.
    host->context->SetSleeper([](std::chrono::milliseconds, const std::function<bool()>&) {});
    // Settings are read, changed and written back whole, so the other fields keep their values.
    // This happens before discoveries are registered and the manager is started.
    GlobalInfo::Settings settings = host->context->GetGlobalInfo().Get();
    settings.discoveryMgrPort = 0;
    settings.discoveries = {false, true};
    host->context->GetGlobalInfo().Set(settings);
    auto device = host->AddDevice(host == &a ? 0 : 1);
    if (host == &a) deviceA = device;
    store.Serve(server, NodeStoreClient::GetDeviceKey(*device));
    host->context->GetNodeStoreDiscovery().GetClient().SetStore({server.url(), caFile.path()});
    host->context->GetDiscoveries().RegisterDiscoveries();
    host->context->GetDiscoveryMgr().Start(1, std::chrono::seconds(1));
    // Both queues are flushed before the next host starts, so the first host's record is in the
    // store by then and the request count after the loop is settled.
    host->context->GetDiscoveryMgr().Flush();
    host->context->GetNodeStoreDiscovery().GetClient().Flush();
  }
  EXPECT_EQ(server.requests().size(), 2u);  // each host published its record on start
  a.context->GetDiscoveryMgr().InitiateDiscovery(deviceA, 1, std::chrono::seconds(1), true);
  // The number in the event is the peer's channel: the host on channel 0 sees 1, and the other
  // sees 0.
  EXPECT_TRUE(a.recorder->WaitForEvent("peer connected 1 host-b"));
  EXPECT_TRUE(b.recorder->WaitForEvent("peer connected 0 host-a"));
  // Checked without waiting, after both connection events have arrived. The host on channel 0, the
  // lower one, must be the side that initiated.
  EXPECT_TRUE(a.recorder->Has("established host-b initiated"));
}

}  // namespace
}  // namespace corvane::orsolo
