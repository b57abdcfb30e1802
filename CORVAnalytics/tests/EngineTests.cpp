#include <signal.h>

#include <nlohmann/json.hpp>

#include "CORVAnalytics/CORVAnalyticsEngine.h"
#include "CORVAnalytics/EventLine.h"
#include "CORVAnalytics/tests/AnalyticsTestSupport.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/ChildSignals.h"

namespace corv {
namespace {

using json = nlohmann::json;
using plist::Dictionary;
using plist::Value;

const std::string kPrefix = R"("app":"Corv Probe","major":"10","minor":"2","build":"35",)";

TEST(EventLine, Lines) {
  struct Case {
    const char* label;
    Dictionary event;
    std::optional<std::string> line;
  };
  const std::string empty = R"("evname":"","evdata":"","evdata2":"","evstatus":"","evgroup":"",)";
  const Case cases[] = {
      {"only evcat", {{"evcat", "app"}}, "{" + kPrefix + R"("evcat":"app",)" + empty + R"("evextra":""})" + "\n"},
      {"all members",
       {{"evgroup", "S"}, {"evstatus", "ok"}, {"evdata2", "d2"}, {"evdata", "d"}, {"evname", "n"}, {"evcat", "c"}},
       "{" + kPrefix +
           R"("evcat":"c","evname":"n","evdata":"d","evdata2":"d2","evstatus":"ok","evgroup":"S","evextra":""})" +
           "\n"},
      {"extra dictionary",
       {{"evcat", "c"}, {"extra", Value::dict({{"ext_id", "x"}})}},
       "{" + kPrefix + R"("evcat":"c",)" + empty + R"("evextra":"{\"ext_id\":\"x\"}"})" + "\n"},
      {"extra array",
       {{"evcat", "c"}, {"extra", Value::array({1, "two", true})}},
       "{" + kPrefix + R"("evcat":"c",)" + empty + R"("evextra":"[1,\"two\",true]"})" + "\n"},
      {"extra text", {{"evcat", "c"}, {"extra", "plain \"text\""}},
       "{" + kPrefix + R"("evcat":"c",)" + empty + R"("evextra":"plain \"text\""})" + "\n"},
      {"quote, backslash, line feed",
       {{"evcat", "c"}, {"evdata", "a\"b\\c\nd\te"}},
       "{" + kPrefix + R"("evcat":"c","evname":"","evdata":"a\"b\\c\nd\te","evdata2":"","evstatus":"","evgroup":"",)" +
           R"("evextra":""})" + "\n"},
      {"numbers", {{"evcat", "c"}, {"evdata", 42}, {"evdata2", true}, {"evstatus", false}},
       "{" + kPrefix + R"("evcat":"c","evname":"","evdata":"42","evdata2":"1","evstatus":"0","evgroup":"",)" +
           R"("evextra":""})" + "\n"},
      {"no evcat", {{"evname", "n"}}, std::nullopt},
      {"empty evcat", {{"evcat", ""}}, std::nullopt},
      {"evcat not text", {{"evcat", 5}}, std::nullopt},
      {"extra without JSON form", {{"evcat", "c"}, {"extra", Value::dict({{"blob", Value(plist::Data{1, 2})}})}},
       std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(eventLine(kPrefix, c.event), c.line) << c.label;
}

TEST(EventLine, ReaderGetsTheTextsBackUnchanged) {
  const std::string tricky = "say \"hi\" \\ then\nnew line \x01 and ünïcode";
  auto line = eventLine(kPrefix, {{"evcat", tricky}, {"extra", Value::dict({{"k", tricky}})}});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->find('\n'), line->size() - 1);
  json read = json::parse(*line);
  EXPECT_EQ(read["evcat"], tricky);
  EXPECT_EQ(json::parse(read["evextra"].get<std::string>())["k"], tricky);
}

TEST(EventLine, JsonTextOfSingleValues) {
  EXPECT_EQ(jsonTextOf(Value(7)), "7");
  EXPECT_EQ(jsonTextOf(Value("abc")), "\"abc\"");
  EXPECT_EQ(jsonTextOf(Value::dict({{"b", 1}, {"a", "x"}})), R"({"a":"x","b":1})");
  EXPECT_EQ(jsonTextOf(Value()), std::nullopt);
}

TEST(EnginePrefix, VersionsAndDictionaries) {
  struct Case {
    std::string version;
    std::string prefix;
  };
  const Case cases[] = {
      {"5", R"("app":"Corv Probe","major":"5","minor":"0","build":"0",)"},
      {"1.2.3.4", R"("app":"Corv Probe","major":"1","minor":"2","build":"3",)"},
      {"", R"("app":"Corv Probe","major":"0","minor":"0","build":"0",)"},
      {"10.2.35", kPrefix},
  };
  CORVAnalyticsEngine::Host none{"/nonexistent/ulsclient", {}, nullptr};
  for (const Case& c : cases)
    EXPECT_EQ(CORVAnalyticsEngine::initWithBundleInfo("Corv Probe", c.version, none)->prefix(), c.prefix) << c.version;
  auto fromDictionary = CORVAnalyticsEngine::initWithDictionary(
      {{"application name", "Tool \"Q\""}, {"major version", "3"}, {"build version", "9"}}, none);
  EXPECT_EQ(fromDictionary->prefix(), R"("app":"Tool \"Q\"","major":"3","minor":"","build":"9",)");
  EXPECT_EQ(fromDictionary->analyticsTask(), 0);  // no client there: nothing runs
  fromDictionary->closeAnalytics();                // and writes are dropped
  fromDictionary->waitForWrites();
}

class EngineTest : public ::testing::Test {
 protected:
  std::shared_ptr<CORVAnalyticsEngine> makeEngine() {
    CORVAnalyticsEngine::Host host{CORV_STAND_IN_CLIENT, {}, &loop_};
    auto engine = CORVAnalyticsEngine::initWithBundleInfo("Corv Probe", "10.2.35", host);
    engine->setOnTerminate([this](const std::shared_ptr<CORVAnalyticsEngine>&) { ++terminations_; });
    return engine;
  }
  testing::AnalyticsFolders folders_;
  runloop::ManualRunLoop loop_;
  int terminations_ = 0;
};

TEST_F(EngineTest, LinesReachTheClientInOrder) {
  auto engine = makeEngine();
  pid_t pid = engine->analyticsTask();
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(engine->addEventWithDictionary({{"evcat", "first"}}));
  EXPECT_FALSE(engine->addEventWithDictionary({{"evname", "no category"}}));
  engine->pause();
  engine->unpause();
  for (int i = 0; i < 100; ++i) engine->sendAnalyticsString("{\"n\":" + std::to_string(i) + "}\n");
  engine->closeAnalytics();
  testing::waitUntilEnded(pid);
  auto lines = folders_.childLines();
  ASSERT_EQ(lines.size(), 104u);
  EXPECT_EQ(lines[0], "{" + kPrefix + R"("evcat":"first","evname":"","evdata":"","evdata2":"","evstatus":"",)" +
                          R"("evgroup":"","evextra":""})");
  EXPECT_EQ(lines[1], ".PAUSE");
  EXPECT_EQ(lines[2], ".UNPAUSE");
  EXPECT_EQ(lines[52], "{\"n\":49}");
  EXPECT_EQ(lines[103], ".EOF");
  loop_.runUntilIdle();
  EXPECT_EQ(terminations_, 1);
  EXPECT_EQ(engine->analyticsTask(), 0);
}

TEST_F(EngineTest, WriteAfterTheClientEndedStartsANewOne) {
  auto engine = makeEngine();
  pid_t first = engine->analyticsTask();
  engine->shutoff();
  testing::waitUntilEnded(first);
  loop_.runUntilIdle();
  ASSERT_EQ(engine->analyticsTask(), 0);
  EXPECT_TRUE(engine->addEventWithDictionary({{"evcat", "later"}}));
  pid_t second = engine->analyticsTask();
  EXPECT_GT(second, 0);
  EXPECT_NE(second, first);
  engine->closeAnalytics();
  testing::waitUntilEnded(second);
  EXPECT_EQ(folders_.childStarts(), 2);
  auto lines = folders_.childLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], ".OFF");
  EXPECT_NE(lines[1].find("\"evcat\":\"later\""), std::string::npos);
}

TEST_F(EngineTest, WriteToAKilledClientFailsWithoutEndingUsAndTheNextStartsANewOne) {
  auto engine = makeEngine();
  pid_t first = engine->analyticsTask();
  ASSERT_EQ(::kill(first, SIGKILL), 0);
  testing::waitUntilEnded(first);
  // The loop has not seen the end yet: the engine still takes the child for running.
  EXPECT_EQ(engine->analyticsTask(), first);
  engine->sendAnalyticsString("{\"lost\":1}\n");
  engine->waitForWrites();
  EXPECT_EQ(engine->analyticsTask(), 0);  // the failed write made it forget the child
  engine->sendAnalyticsString("{\"kept\":1}\n");
  pid_t second = engine->analyticsTask();
  EXPECT_GT(second, 0);
  EXPECT_NE(second, first);
  engine->closeAnalytics();
  testing::waitUntilEnded(second);
  EXPECT_EQ(folders_.childLines(), (std::vector<std::string>{"{\"kept\":1}", ".EOF"}));
  loop_.runUntilIdle();
  // The second child ended while current and is reported; the killed one is not, since a
  // newer child ran when its end was seen.
  EXPECT_EQ(terminations_, 1);
}

TEST_F(EngineTest, DeveloperSettingsGiveTheClientADebugLog) {
  CORVAnalyticsSettings settings = folders_.settings();
  auto qa = *CORVAnalyticsQASettingsPath(settings);
  std::filesystem::create_directories(qa.parent_path());
  std::filesystem::path log = folders_.root() / "logs" / "deeper" / "client.log";
  std::ofstream(qa) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>analyticsLogPath</key><string>"
                    << log.string() << "</string></dict></plist>";
  CORVAnalyticsEngine::Host host{settings.ulsclientPath, qa, &loop_};
  auto engine = CORVAnalyticsEngine::initWithBundleInfo("Corv Probe", "1", host);
  EXPECT_EQ(engine->getLogPath(), log.string());
  EXPECT_TRUE(std::filesystem::is_directory(log.parent_path()));
  engine->closeAnalytics();
  testing::waitUntilEnded(engine->analyticsTask());
}

// The agent holds its termination signals blocked and ignores SIGPIPE; the client it
// starts holds none of them blocked and ignores none.
TEST_F(EngineTest, TheClientHoldsNoSignalOfItsStarterBlockedOrIgnored) {
  CORVAnalyticsSettings settings = folders_.settings();
  auto qa = *CORVAnalyticsQASettingsPath(settings);
  std::filesystem::create_directories(qa.parent_path());
  // The client's last argument is its debug log's path: where the probe writes.
  const std::filesystem::path told = folders_.root() / "signals";
  std::ofstream(qa) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>analyticsLogPath</key><string>"
                    << told.string() << "</string></dict></plist>";
  // A process that starts the client ignores SIGPIPE from then on, and so does this one.
  ::signal(SIGPIPE, SIG_IGN);
  std::shared_ptr<CORVAnalyticsEngine> engine;
  {
    corv::testing::AgentSignals agent;
    engine = CORVAnalyticsEngine::initWithBundleInfo("Corv Probe", "1", {CORV_SIGNAL_PROBE, qa, &loop_});
  }
  const pid_t pid = engine->analyticsTask();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(corv::testing::probeLines(told), corv::testing::kNoSignalHeld);
  testing::waitUntilEnded(pid);
  engine->closeAnalytics();
  loop_.runUntilIdle();
}

}  // namespace
}  // namespace corv
