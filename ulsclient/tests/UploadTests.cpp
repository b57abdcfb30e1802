// Requests to the analytics host and the upload of the events file, against an HTTPS server
// in the test's process that the client trusts through a CA of the test's own.

#include <map>

#include "testing/https/MockHttpsServer.h"
#include "testing/https/TestCertificates.h"
#include "ulsclient/ClientSettings.h"
#include "ulsclient/EventUpload.h"
#include "ulsclient/MD5.h"
#include "ulsclient/Tunables.h"
#include "ulsclient/tests/ClientTestSupport.h"
#include "ulsclient/tests/UploadForm.h"

namespace uls {
namespace {

using json = nlohmann::json;
using corv::testing::MockHttpsServer;
using corv::testing::ScriptedReply;

constexpr const char* kClientId = "5e1f9c3a-2b4d-4e6f-8a0b-9c8d7e6f5a4b";
constexpr const char* kUploadId = "0b7e8a52-4c0f-4d7e-9a8b-1c2d3e4f5a6b";
constexpr const char* kSecret = "QWERTYUIOPASDFGHJKLZXCVBN";

using testing::formParts;
using testing::gunzip;

std::map<std::string, std::string> queryFields(const std::string& query) {
  std::map<std::string, std::string> fields;
  std::stringstream s(query);
  for (std::string pair; std::getline(s, pair, '&');) fields[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
  return fields;
}

ScriptedReply answer(int status, std::string body, corv::testing::HeaderList headers = {}) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.headers = std::move(headers);
  return reply;
}
ScriptedReply dropped() {
  ScriptedReply reply;
  reply.dropConnection = true;
  return reply;
}
ScriptedReply held() {
  ScriptedReply reply = answer(200, "{}");
  reply.hold = true;
  return reply;
}

class UploadTest : public testing::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    registry().LoadRegistryParameters();
    registry().RegistryValue("ClientId", true, [](const std::string&) { return kClientId; });
    registry().RegistryValue("UploadId", true, [](const std::string&) { return kUploadId; });
    renewRegistry();  // the ids are read anew from the registry
    seams().systemRoot = (root_ / "no-system").string();
    seams().gatherDevices = [](json& data) { data["corv"] = {{"a", json::array()}}; };
    seams().random = [this] { return draws_++; };
    useHost("127.0.0.1:" + std::to_string(server_.port()));
  }
  // The client's settings at the test's server, trusting the test's CA.
  void useHost(const std::string& host) { settings_ = {host, kSecret, 15, caFile_.path()}; }

  // An events file of `lines` probe events written under `uploadId`.
  void writeEvents(const std::string& path, int lines, const std::string& uploadId) {
    std::string text;
    for (int i = 0; i < lines; ++i)
      text += R"({"evcat":"probe","n":)" + std::to_string(i) + R"(,"upload":")" + uploadId + "\"}\n";
    writeText(path, text);
  }
  std::vector<std::string> failedNames() {
    std::vector<std::string> names;
    for (const auto& batch : failedBatches(eventsPath().string()))
      names.push_back(std::filesystem::path(batch.path).filename().string());
    return names;
  }
  bool upload() { return Upload(parts(), eventsPath().string()).uploadNow(); }

  corv::testing::TestCertificateAuthority ca_{"ulsclient test CA"};
  corv::testing::TemporaryFile caFile_{ca_.certificatePem()};
  MockHttpsServer server_{ca_.issueForLoopback()};
  std::uint32_t draws_ = 0;
};

// ---- phone home and campaign ---------------------------------------------------------

TEST_F(UploadTest, PhoneHomeQueryIsSortedEncodedAndAuthenticated) {
  server_.reply("/phonehome", answer(200, "{}"));
  EXPECT_EQ(Upload::PhoneHome(parts(), false, ""), (json{{"error", 0}}));
  ASSERT_EQ(server_.requests().size(), 1u);
  const auto recorded = server_.requests();
  const auto& request = recorded[0];
  EXPECT_EQ(request.method, "GET");
  std::vector<std::string> names;
  std::stringstream s(request.query);
  for (std::string pair; std::getline(s, pair, '&');) names.push_back(pair.substr(0, pair.find('=')));
  // No tags and no application name yet: neither is sent.
  EXPECT_EQ(names, (std::vector<std::string>{"auth", "cidpid", "clientid", "maxlastuploadseconds", "maxlinebuf",
                                             "maxpauseseconds", "minuploadsize", "osbuild", "osmajor", "osminor",
                                             "ostype", "phonehomeseconds", "timeoutshutdownseconds", "ulsbuild",
                                             "version"}));
  auto fields = queryFields(request.query);
  EXPECT_EQ(fields["auth"], "28aa7a2d01bf6cd75ec226939031972b");  // md5 of upload id, client id, secret
  EXPECT_EQ(fields["clientid"], kClientId);
  EXPECT_EQ(fields["maxlinebuf"], std::to_string(tunables().maxLineBuf.load()));
  EXPECT_EQ(fields["ostype"], "linux");
  EXPECT_EQ(fields["version"], "00000006");
  EXPECT_EQ(request.query.find(kSecret), std::string::npos);

  // Names and values are percent-encoded; a new upload id changes the digest.
  registry().RegistryValue("Tags", true, [](const std::string&) { return "beta team&co=1"; });
  registry().refresh();
  clientState().setSavedApp("Corv Brivel");
  registry().newUploadid();
  EXPECT_EQ(Upload::PhoneHome(parts(), false, ""), (json{{"error", 0}}));
  fields = queryFields(server_.requests().at(1).query);
  EXPECT_EQ(fields["tags"], "beta%20team%26co%3D1");
  EXPECT_EQ(fields["app"], "Corv%20Brivel");
  EXPECT_NE(fields["auth"], "28aa7a2d01bf6cd75ec226939031972b");
}

TEST_F(UploadTest, CampaignRequestCarriesItsPairsAndAnswersTheCampaign) {
  server_.reply("/campaign", answer(200, R"({"campaign":{"notice":"Velmora"},"MaxLineBuf":"50"})"));
  EXPECT_EQ(Upload::PhoneHome(parts(), true, "a=1 b=2 c=x y"), (json{{"notice", "Velmora"}}));
  const std::string query = server_.requests().at(0).query;
  EXPECT_EQ(query.substr(query.size() - 14), "&a=1&b=2&c=x&y") << query;
  EXPECT_EQ(tunables().maxLineBuf.load(), 50u);
  EXPECT_EQ(json::parse(readText(registryPath()))["MaxLineBuf"], "50");
}

TEST_F(UploadTest, RequestResults) {
  struct Case {
    const char* what;
    bool campaign;
    ScriptedReply reply;
    json result;
  } cases[] = {
      {"phone home answered", false, answer(200, R"({"campaign":1})"), {{"error", 0}}},
      {"campaign without one", true, answer(200, R"({"other":1})"), nullptr},
      {"campaign reply no JSON", true, answer(200, "<html>"), nullptr},
      {"campaign refused", true, answer(500, R"({"campaign":{"x":1}})"), nullptr},
      {"connection dropped", true, dropped(), {{"error", 52}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server_.reply(c.campaign ? "/campaign" : "/phonehome", c.reply);
    EXPECT_EQ(Upload::PhoneHome(parts(), c.campaign, ""), c.result);
  }
  // Nobody listens on port 1.
  useHost("127.0.0.1:1");
  EXPECT_EQ(Upload::PhoneHome(parts(), true, "a=1"), (json{{"error", 7}}));
}

// Each request goes to the host of the settings it is handed, its digest made with their
// secret: two settings side by side in one process reach their own servers.
TEST_F(UploadTest, EachRequestGoesToTheHostAndSecretOfTheSettingsItIsHanded) {
  constexpr const char* kOtherSecret = "MNBVCXZLKJHGFDSAPOIUYTREW";
  MockHttpsServer other{ca_.issueForLoopback()};
  const ClientSettings elsewhere{"127.0.0.1:" + std::to_string(other.port()), kOtherSecret, 15, caFile_.path()};
  other.reply("/phonehome", answer(200, "{}"));
  other.reply("/events", answer(200, "{}"));
  server_.reply("/phonehome", answer(200, "{}"));

  // The same client's parts with the other settings.
  const ClientParts toElsewhere{elsewhere, made_->debug, seams(),    tunables(),
                                clientState(), queue(), registry(), systemData()};
  EXPECT_EQ(Upload::PhoneHome(toElsewhere, false, ""), (json{{"error", 0}}));
  EXPECT_EQ(Upload::PhoneHome(parts(), false, ""), (json{{"error", 0}}));
  writeEvents(eventsPath().string(), 2, kUploadId);
  EXPECT_TRUE(Upload(toElsewhere, eventsPath().string()).uploadNow());

  const auto there = other.requests();
  ASSERT_EQ(there.size(), 2u);
  EXPECT_EQ(there[0].path, "/phonehome");
  EXPECT_EQ(queryFields(there[0].query)["auth"], md5(std::string(kUploadId) + kClientId + kOtherSecret));
  EXPECT_EQ(there[1].path, "/events");
  const auto here = server_.requests();
  ASSERT_EQ(here.size(), 1u);
  EXPECT_EQ(queryFields(here[0].query)["auth"], md5(std::string(kUploadId) + kClientId + kSecret));
}

TEST_F(UploadTest, ASilentServerEndsInTheTimeOut) {
  seams().transferTimeout = std::chrono::milliseconds(300);
  server_.reply("/phonehome", held());
  EXPECT_EQ(Upload::PhoneHome(parts(), false, ""), (json{{"error", 28}}));
  server_.releaseHeld();
}

// ---- uploads ---------------------------------------------------------------------------

TEST_F(UploadTest, UploadIsATwoPartChunkedFormWithTheBatchGzipped) {
  server_.reply("/events", answer(200, "{}"));
  writeEvents(eventsPath().string(), 3, "7d1c0e2a-1111-4222-8333-944455556666");
  const std::string batch = readText(eventsPath());
  ASSERT_TRUE(upload());
  ASSERT_EQ(server_.requests().size(), 1u);
  const auto recorded = server_.requests();
  const auto& request = recorded[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/events");
  ASSERT_TRUE(request.header("Transfer-Encoding"));
  EXPECT_EQ(*request.header("Transfer-Encoding"), "chunked");
  const auto parts = formParts(request);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_NE(parts[0].headers.find(R"(name="eventdata"; filename="ulsclientevents.gz")"), std::string::npos);
  EXPECT_NE(parts[0].headers.find("Content-Type: application/octet-stream"), std::string::npos);
  EXPECT_EQ(gunzip(parts[0].content), batch);
  EXPECT_NE(parts[1].headers.find(R"(name="headerdata"; filename="ulsclientheader.json")"), std::string::npos);
  EXPECT_NE(parts[1].headers.find("Content-Type: text/json"), std::string::npos);
  const json header = json::parse(parts[1].content);
  EXPECT_EQ(header["uploadid"], "7d1c0e2a-1111-4222-8333-944455556666");  // the batch's own
  EXPECT_EQ(header["clientid"], kClientId);
  EXPECT_EQ(header["ostype"], "linux");
  EXPECT_EQ(header["corv"], (json{{"a", json::array()}}));
  // The batch is gone, and later events belong to a new upload id.
  EXPECT_TRUE(failedNames().empty());
  EXPECT_FALSE(std::filesystem::exists(eventsPath()));
  EXPECT_NE(registry().uploadid(), kUploadId);
}

TEST_F(UploadTest, OnlyASuccessDeliversTheBatch) {
  struct Case {
    const char* what;
    ScriptedReply reply;
    bool delivered;
  } cases[] = {
      {"200", answer(200, "{}"), true},
      {"204", answer(204, ""), true},
      {"404", answer(404, "{}"), false},
      {"500", answer(500, "{}"), false},
      {"301", answer(301, "", {{"Location", "https://127.0.0.1:1/events"}}), false},
      {"dropped connection", dropped(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& batch : failedBatches(eventsPath().string())) std::filesystem::remove(batch.path);
    server_.reply("/events", c.reply);
    writeEvents(eventsPath().string(), 2, kUploadId);
    const std::string events = readText(eventsPath());
    EXPECT_EQ(upload(), c.delivered);
    const auto kept = failedBatches(eventsPath().string());
    ASSERT_EQ(kept.size(), c.delivered ? 0u : 1u);
    if (!c.delivered) {
      EXPECT_EQ(readText(kept[0].path), events);
      EXPECT_EQ(kept[0].attempts, 1);
    }
  }
}

TEST_F(UploadTest, FailedBatchesGoAgainOldestFirstAndAreDroppedAfterFiveAttempts) {
  server_.reply("/events", answer(500, "{}"));
  writeEvents(eventsPath().string(), 1, "aaaaaaaa-0000-4000-8000-000000000001");
  EXPECT_FALSE(upload());
  now_ += std::chrono::seconds(1);
  writeEvents(eventsPath().string(), 1, "bbbbbbbb-0000-4000-8000-000000000002");
  EXPECT_FALSE(upload());  // the first goes again (2 attempts), the second fails once
  auto kept = failedBatches(eventsPath().string());
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].attempts, 2);
  EXPECT_EQ(kept[1].attempts, 1);
  // Three more failures end the first batch, the second is at four.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(upload());
  kept = failedBatches(eventsPath().string());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(getIdFrom(kept[0].path), "bbbbbbbb-0000-4000-8000-000000000002");
  EXPECT_EQ(kept[0].attempts, 4);

  // The host answers again: the kept batch goes first, then the new events.
  server_.reply("/events", answer(200, "{}"));
  const size_t before = server_.requests().size();
  writeEvents(eventsPath().string(), 1, "cccccccc-0000-4000-8000-000000000003");
  EXPECT_TRUE(upload());
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), before + 2);
  EXPECT_EQ(json::parse(formParts(requests[before])[1].content)["uploadid"], "bbbbbbbb-0000-4000-8000-000000000002");
  EXPECT_EQ(json::parse(formParts(requests[before + 1])[1].content)["uploadid"], "cccccccc-0000-4000-8000-000000000003");
  EXPECT_TRUE(failedBatches(eventsPath().string()).empty());
}

TEST_F(UploadTest, AtMostTenFailedBatchesAreKept) {
  server_.reply("/events", answer(503, ""));
  for (int i = 0; i < 10; ++i) {
    now_ += std::chrono::seconds(1);
    writeText(eventsPath().string() + ".failed.0000000000000000000" + std::to_string(i) + ".1", "kept\n");
  }
  writeEvents(eventsPath().string(), 1, kUploadId);
  EXPECT_FALSE(upload());
  const auto kept = failedBatches(eventsPath().string());
  EXPECT_EQ(kept.size(), 10u);
  for (const auto& batch : kept) EXPECT_EQ(readText(batch.path), "kept\n");
  EXPECT_FALSE(std::filesystem::exists(eventsPath()));
}

TEST_F(UploadTest, ServerTunablesOfADeliveredUpload) {
  struct Case {
    const char* what;
    ScriptedReply reply;
    std::uint64_t phoneHome;
  } cases[] = {
      {"text", answer(200, R"({"PhoneHomeSeconds":"7200"})"), 7200},
      {"number", answer(200, R"({"PhoneHomeSeconds":9000})"), 43200},
      {"not an object", answer(200, R"([1,2])"), 43200},
      {"not JSON", answer(200, "PhoneHomeSeconds=9000"), 43200},
      {"refused", answer(404, R"({"PhoneHomeSeconds":"7200"})"), 43200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tunables().phoneHomeSeconds = 43200;
    server_.reply("/events", c.reply);
    writeEvents(eventsPath().string(), 1, kUploadId);
    upload();
    EXPECT_EQ(tunables().phoneHomeSeconds.load(), c.phoneHome);
  }
}

TEST_F(UploadTest, SwitchedOffUploadsKeepTheBatchUnsent) {
  clientState().noUpload = true;
  writeEvents(eventsPath().string(), 2, kUploadId);
  EXPECT_FALSE(upload());
  EXPECT_EQ(server_.requests().size(), 0u);
  const auto kept = failedBatches(eventsPath().string());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].attempts, 0);  // nothing was tried
  EXPECT_NE(registry().uploadid(), kUploadId);
}

TEST_F(UploadTest, LeftoverFiles) {
  server_.reply("/events", answer(200, "{}"));
  const std::string leftover = eventsPath().string() + ".send";
  writeText(leftover, "");
  EXPECT_TRUE(upload());
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_EQ(server_.requests().size(), 0u);  // neither file had events

  writeEvents(leftover, 2, "dddddddd-0000-4000-8000-000000000004");
  const std::string events = readText(leftover);
  EXPECT_TRUE(upload());
  ASSERT_EQ(server_.requests().size(), 1u);
  const auto parts = formParts(server_.requests()[0]);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(gunzip(parts[0].content), events);
  EXPECT_EQ(json::parse(parts[1].content)["uploadid"], "dddddddd-0000-4000-8000-000000000004");
  EXPECT_FALSE(std::filesystem::exists(leftover));
}

TEST_F(UploadTest, ANearlyFullVolumeLosesTheLeftoverAfterAFailure) {
  server_.reply("/events", answer(500, ""));
  const std::string leftover = eventsPath().string() + ".send";
  struct Case {
    int freePercent;
    bool leftoverStays;
  } cases[] = {{2, true}, {1, false}};
  for (const auto& c : cases) {
    seams().diskFree = [&](const std::string&) { return c.freePercent; };
    writeEvents(eventsPath().string(), 1, kUploadId);
    writeText(leftover, "");  // an empty leftover is looked at only after the events file
    EXPECT_FALSE(upload());
    EXPECT_EQ(std::filesystem::exists(leftover), c.leftoverStays) << c.freePercent;
  }
}

TEST_F(UploadTest, AHundredThousandLinesTravelWhole) {
  server_.reply("/events", answer(200, "{}"));
  writeEvents(eventsPath().string(), 100000, kUploadId);
  const std::string events = readText(eventsPath());
  ASSERT_TRUE(upload());
  ASSERT_EQ(server_.requests().size(), 1u);
  const auto parts = formParts(server_.requests()[0]);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(gunzip(parts[0].content), events);
}

TEST_F(UploadTest, TheIdIsReadFromTheLast500Bytes) {
  const std::string path = (root_ / "batch").string();
  struct Case {
    std::string text;
    std::string id;
  } cases[] = {
      {R"({"a":1,"upload":"0b7e8a52-4c0f-4d7e-9a8b-1c2d3e4f5a6b"})", kUploadId},
      {std::string(R"({"upload":"0b7e8a52-4c0f-4d7e-9a8b-1c2d3e4f5a6b"})") + "\n" + std::string(600, 'x'), ""},
      {R"({"upload":"short"})", "short\"}"},
      {R"({"upload": "spaced"})", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    writeText(path, c.text);
    EXPECT_EQ(getIdFrom(path), c.id) << c.text;
  }
  EXPECT_EQ(getIdFrom((root_ / "missing").string()), "");
}

}  // namespace
}  // namespace uls
