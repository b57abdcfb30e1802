#include "ulsclient/Background.h"
#include "ulsclient/EventQueue.h"
#include "ulsclient/EventRecords.h"
#include "ulsclient/Tunables.h"
#include "ulsclient/tests/ClientTestSupport.h"

namespace uls {
namespace {

using json = nlohmann::json;

class LineProtocolTest : public testing::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    registry().LoadRegistryParameters();
    clientId_ = registry().clientid();
    clearQueue();
    seams().collectSystemData = [this](const ClientParts&) {
      ++systemDataCollected_;
      return json::object();
    };
    seams().campaign = [this](const ClientParts& client, const std::string& query) {
      EXPECT_EQ(&client.settings, &settings_) << "a campaign request with other settings than the client's";
      campaignQueries_.push_back(query);
      return json{{"campaign", query}};
    };
  }
  std::vector<json> records() {
    std::vector<json> out;
    for (const auto& text : queue().queuedRecords()) out.push_back(json::parse(text));
    return out;
  }

  std::string clientId_;
  int systemDataCollected_ = 0;
  std::vector<std::string> campaignQueries_;
};

TEST_F(LineProtocolTest, ControlLines) {
  struct Case {
    std::string line;
    int answer;
    std::optional<bool> idleShutdownAfter;  // starting from off
    int systemData;
    std::vector<std::string> campaigns;
    int records;
  };
  const Case cases[] = {
      {".EOF", kEndOfInput, false, 0, {}, 0},
      {".EOF and more", kEndOfInput, false, 0, {}, 0},
      {".OFF", kSwitchOff, false, 1, {}, 0},
      {".OFFICE", kSwitchOff, false, 1, {}, 0},
      {".SET IDLESHUTDOWN", kGoOn, true, 0, {}, 0},
      {".SET IDLESHUTDOWN ", kGoOn, false, 0, {}, 0},
      {".SET idleshutdown", kGoOn, false, 0, {}, 0},
      {".SET NOIDLESHUTDOWN", kGoOn, false, 0, {}, 0},
      {".CAMPAIGN", kGoOn, false, 0, {""}, 0},
      {".CAMPAIGN ", kGoOn, false, 0, {""}, 0},
      {".CAMPAIGN ?id=made-up", kGoOn, false, 0, {"?id=made-up"}, 0},
      {".PAUSE", kGoOn, false, 0, {}, 0},
      {".UNPAUSE", kGoOn, false, 0, {}, 0},
      {".SOMETHING", kGoOn, false, 0, {}, 0},  // an event line that does not parse
      {"", kGoOn, false, 0, {}, 0},
  };
  for (const Case& c : cases) {
    clientState().idleShutdown = false;
    systemDataCollected_ = 0;
    campaignQueries_.clear();
    clearQueue();
    EXPECT_EQ(ProcessLine(c.line, parts()), c.answer) << c.line;
    EXPECT_EQ(clientState().idleShutdown.load(), *c.idleShutdownAfter) << c.line;
    EXPECT_EQ(systemDataCollected_, c.systemData) << c.line;
    EXPECT_EQ(campaignQueries_, c.campaigns) << c.line;
    EXPECT_EQ(queue().queuedRecords().size(), static_cast<std::size_t>(c.records)) << c.line;
  }
  clientState().idleShutdown = true;
  ProcessLine(".SET NOIDLESHUTDOWN", parts());
  EXPECT_FALSE(clientState().idleShutdown);
}

TEST_F(LineProtocolTest, UnpauseFlushesOnlyWhenNoPauseIsLeft) {
  ProcessLine(".PAUSE", parts());
  auto r = json::parse(readText(registryPath()));
  r["PauseCount"] = "2";  // another client's pause
  writeText(registryPath(), r.dump());
  EXPECT_EQ(ProcessLine(".UNPAUSE", parts()), kGoOn);
  EXPECT_EQ(queue().pendingFlushLevel(), 0);
  ProcessLine(".PAUSE", parts());
  r = json::parse(readText(registryPath()));
  r["PauseCount"] = "1";
  writeText(registryPath(), r.dump());
  EXPECT_EQ(ProcessLine(".UNPAUSE", parts()), kGoOn);
  EXPECT_EQ(queue().pendingFlushLevel(), 1);
}

TEST_F(LineProtocolTest, SplittingOfEventLines) {
  struct Case {
    std::string line;
    std::vector<std::string> pieces;
    std::size_t records;
  };
  const Case cases[] = {
      {R"({"evcat":"a"})", {R"({"evcat":"a"})"}, 1},
      {R"({"evcat":"a"}{"evcat":"b"})", {R"({"evcat":"a"})", R"({"evcat":"b"})"}, 2},
      {R"({"evcat":"a"} {"evcat":"b"})", {R"({"evcat":"a"} {"evcat":"b"})"}, 0},
      {R"({"evcat":"x}{y"})", {R"({"evcat":"x})", R"({y"})"}, 0},
      {R"({"a":{"b":1}}{"c":2})", {R"({"a":{"b":1}})", R"({"c":2})"}, 2},
      {"null", {"null"}, 1},
      {"[1,2]", {"[1,2]"}, 0},
      {"\"text\"", {"\"text\""}, 0},
      {std::string(300, '[') + std::string(300, ']'), {std::string(300, '[') + std::string(300, ']')}, 0},
  };
  for (const Case& c : cases) {
    auto pieces = splitEventLine(c.line);
    EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), c.pieces) << c.line;
    clearQueue();
    EXPECT_EQ(ProcessLine(c.line, parts()), kGoOn);
    EXPECT_EQ(queue().queuedRecords().size(), c.records) << c.line;
  }
}

TEST_F(LineProtocolTest, RecordsAreEnrichedWithSortedMembers) {
  ProcessLine(R"({"app":"Corv Probe","major":"5","minor":"0","build":"0","evcat":"app","evname":"open",)"
              R"("evdata":"","evdata2":"","evstatus":"","evgroup":"S-1","evextra":"{\"k\":\"v\"}"})", parts());
  ProcessLine("null", parts());
  ProcessLine(R"({"evcat":"x","timestamp":"old","client":"other","user":"name","extra":{"z":1,"a":[true]}})", parts());
  ProcessLine(R"({"evcat":"y","extra":"kept as text","app":7})", parts());
  auto queued = queue().queuedRecords();
  ASSERT_EQ(queued.size(), 4u);
  const std::string enrich = "\"client\":\"" + clientId_ + "\"";
  EXPECT_EQ(queued[0], R"({"app":"Corv Probe","build":"0",)" + enrich +
                           R"(,"evcat":"app","evdata":"","evdata2":"","evextra":"{\"k\":\"v\"}","evgroup":"S-1",)"
                           R"("evname":"open","evstatus":"","extra":"null","major":"5","minor":"0",)"
                           R"("timestamp":"2023-11-14 22:13:20.000000","user":"hashed-user"})");
  EXPECT_EQ(queued[1], "{\"app\":null," + enrich +
                           R"(,"extra":"null","timestamp":"2023-11-14 22:13:20.000000","user":"hashed-user"})");
  json replaced = json::parse(queued[2]);
  EXPECT_EQ(replaced["timestamp"], "2023-11-14 22:13:20.000000");
  EXPECT_EQ(replaced["client"], clientId_);
  EXPECT_EQ(replaced["user"], "hashed-user");
  EXPECT_EQ(replaced["extra"], R"({"a":[true],"z":1})");
  json kept = json::parse(queued[3]);
  EXPECT_EQ(kept["extra"], "kept as text");
  EXPECT_EQ(clientState().savedApp(), "");  // "app" was no text
}

TEST_F(LineProtocolTest, ClientEvents) {
  json event = makeClientEvent(registry(), clientState(), "force", "upload");
  EXPECT_EQ(compactJson(event), R"({"app":"ulsclient","build":"9999","client":")" + clientId_ +
                                    R"(","evcat":"force","evname":"upload","extra":"null","major":"1","minor":"3",)"
                                    R"("timestamp":"2023-11-14 22:13:20.000000","user":"hashed-user"})");
}

TEST_F(LineProtocolTest, QueueAsksForAWriteOnlyPastMaxLineBuf) {
  ASSERT_EQ(tunables().maxLineBuf, 30u);
  for (int i = 0; i < 30; ++i) queue().addToQueue("{\"n\":" + std::to_string(i) + "}");
  EXPECT_EQ(queue().pendingFlushLevel(), 0);
  queue().addToQueue("{\"n\":30}");
  EXPECT_EQ(queue().pendingFlushLevel(), 1);
  queue().addToQueue("");
  EXPECT_EQ(queue().queuedRecords().size(), 31u);
}

TEST_F(LineProtocolTest, QueueIsAppendedToTheEventsFileInOrderWithTheUploadId) {
  queue().addToQueue(R"({"n":1})");
  queue().addToQueue(R"({"n":2})");
  queue().addToQueue(R"({"n":3})");
  Background(parts()).checkQueue(0);
  std::string id = registry().uploadid();
  EXPECT_EQ(readText(eventsPath()), "{\"n\":1,\"upload\":\"" + id + "\"}\n{\"n\":2,\"upload\":\"" + id +
                                        "\"}\n{\"n\":3,\"upload\":\"" + id + "\"}\n");
  EXPECT_TRUE(queue().queuedRecords().empty());
  EXPECT_EQ(std::filesystem::status(eventsPath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace uls
