// The Bluetooth environment report: the weekly analytics event on a fake clock, and the
// on-request report posted to a mock usage-logging server.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <thread>
#include <vector>

#include "CORVAnalytics/EventLine.h"
#include "Mac/Daemon/analytics/BluetoothReport.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/https/MockHttpsServer.h"
#include "testing/Patience.h"

namespace {

using namespace std::chrono_literals;

class BluetoothReportTest : public ::testing::Test {
 protected:
  BluetoothReportTest() {
    char pattern[] = "/tmp/corv-bt-report-XXXXXX";
    root = ::mkdtemp(pattern);
  }
  ~BluetoothReportTest() override { std::filesystem::remove_all(root); }

  BluetoothReport::Environment environment() {
    BluetoothReport::Environment e;
    e.loop = &loop;
    e.reportDictionary = [] { return plist::Dictionary{{"Bluetooth", plist::Dictionary{{"Radio", "x"}}}}; };
    e.bluetoothReport = [this](const plist::Dictionary& report) { sent.push_back(report); };
    e.globalSettings = [this] { return global; };
    e.updateGlobalSettings = [this](const plist::Dictionary& changes) {
      for (const auto& entry : changes) global.set(entry.key, entry.value);
    };
    e.now = [this] { return wallStart + (loop.now() - loopStart); };
    e.identifierFile = root / "data" / "corvane" / "com.corvane.BrivelSuite.plist";
    e.log = [this](const std::string& line) { logged.push_back(line); };
    return e;
  }
  plist::Date wallDate(std::chrono::seconds offset) const {
    return plist::Date::fromUnixTime(std::chrono::duration<double>((wallStart + offset).time_since_epoch()).count());
  }

  runloop::ManualRunLoop loop;
  const runloop::TimePoint loopStart = loop.now();
  const std::chrono::system_clock::time_point wallStart{std::chrono::seconds(1766145600)};
  plist::Dictionary global;
  std::vector<plist::Dictionary> sent;
  std::vector<std::string> logged;
  std::filesystem::path root;
};

TEST_F(BluetoothReportTest, TheWeeklyReportGoesWhenItsStampIsSevenDaysOld) {
  const struct {
    const char* what;
    std::optional<plist::Value> stamp;
    std::size_t sentAtStart;
  } cases[] = {
      {"no stamp", std::nullopt, 1},
      {"not a date", plist::Value("yesterday"), 1},
      {"7 days and 1 second old", plist::Value(wallDate(-604801s)), 1},
      {"7 days less 1 second old", plist::Value(wallDate(-604799s)), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    global.clear();
    sent.clear();
    if (c.stamp) global.set("BluetoothReportTimeStamp", *c.stamp);
    BluetoothReport report(environment());
    EXPECT_EQ(sent.size(), c.sentAtStart);
    if (c.sentAtStart) {
      EXPECT_EQ(sent[0], (plist::Dictionary{{"Bluetooth", plist::Dictionary{{"Radio", "x"}}}}));
      EXPECT_EQ(*global.get("BluetoothReportTimeStamp"), plist::Value(wallDate(0s)));
    }
  }
}

TEST_F(BluetoothReportTest, TheHourlyCheckSendsAgainAfterAWeekOnly) {
  BluetoothReport report(environment());
  ASSERT_EQ(sent.size(), 1u);
  loop.advance(167h);
  EXPECT_EQ(sent.size(), 1u);
  loop.advance(1h);  // 168 hours: 7 days since the stamp
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_EQ(*global.get("BluetoothReportTimeStamp"), plist::Value(wallDate(168h)));
  loop.advance(24h);
  EXPECT_EQ(sent.size(), 2u);
}

class BluetoothReportPostTest : public BluetoothReportTest {
 protected:
  void SetUp() override {
    caFile = root / "ca.pem";
    std::ofstream(caFile) << ca.certificatePem();
  }
  BluetoothReport::Environment postingEnvironment() {
    BluetoothReport::Environment e = environment();
    global.set("BluetoothReportTimeStamp", wallDate(0s));  // no weekly report in these tests
    e.host = server.url();
    e.apiKey = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    e.caFile = caFile.string();
    return e;
  }
  int countLogLines(const std::string& fragment) const {
    return static_cast<int>(std::count_if(logged.begin(), logged.end(), [&](const std::string& line) {
      return line.find(fragment) != std::string::npos;
    }));
  }
  // The exchanges' ends reach the main loop from their own thread (a hang guard only).
  void waitForLogLines(const std::string& fragment, int count) {
    for (const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
         countLogLines(fragment) < count && std::chrono::steady_clock::now() < until;) {
      loop.runUntilIdle();
      std::this_thread::sleep_for(1ms);
    }
  }
  nlohmann::json postedEvent(std::size_t index) {
    EXPECT_TRUE(server.waitForRequests(index + 1));
    return nlohmann::json::parse(server.requests().at(index).body).at("events").at(0);
  }

  corv::testing::TestCertificateAuthority ca{"Made-up Test CA"};
  corv::testing::MockHttpsServer server{ca.issueForLoopback()};
  std::filesystem::path caFile;
};

TEST_F(BluetoothReportPostTest, TheProblemReportIsPostedWithTheKeyInTheQuery) {
  server.reply("/1.0/logger/submitUsageData", {200, "{\"response\":\"ok\"}", {}});
  BluetoothReport report(postingEnvironment());
  report.sendBluetoothReportWithDictionary({});
  ASSERT_TRUE(server.waitForRequests(1));
  const corv::testing::RecordedRequest request = server.requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/1.0/logger/submitUsageData");
  EXPECT_EQ(request.query, "Corvane-API-Key=0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
  ASSERT_NE(request.header("Content-Type"), nullptr);
  EXPECT_EQ(*request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("Corvane-API-Key"), nullptr);
  const nlohmann::json event = postedEvent(0);
  EXPECT_EQ(event.at("name"), "bt-report");
  EXPECT_EQ(event.at("componentVersion"), "1.0");
  EXPECT_EQ(event.at("category"), "bluetooth");
  EXPECT_EQ(event.at("component"), "brivel");
  EXPECT_EQ(event.at("type"), "debug");
  EXPECT_EQ(event.at("time"), "2025-12-19T12:00:00Z");
  EXPECT_EQ(event.at("issues"), nlohmann::json::object());
  EXPECT_EQ(event.at("btGroup").get<std::string>().size(), 36u);
  EXPECT_EQ(event.at("btReport"), nlohmann::json::parse("{\"Bluetooth\":{\"Radio\":\"x\"}}"));
  waitForLogLines("Loggly Server", 1);
  for (const std::string& line : logged) EXPECT_EQ(line.find("0F1E2D3C"), std::string::npos) << line;
  EXPECT_EQ(countLogLines("Loggly Server Response = 200"), 1);
}

TEST_F(BluetoothReportPostTest, TheIdentifierStaysUntilItsFileIsDeleted) {
  server.reply("/1.0/logger/submitUsageData", {500, "down", {}});
  BluetoothReport report(postingEnvironment());
  const plist::Dictionary issues{{"bluetoothLag", true}};
  report.sendBluetoothReportWithDictionary(issues);
  report.sendBluetoothReportWithDictionary(issues);
  const nlohmann::json first = postedEvent(0), second = postedEvent(1);
  EXPECT_EQ(first.at("issues"), nlohmann::json::parse("{\"bluetoothLag\":true}"));
  EXPECT_EQ(first.at("btGroup"), second.at("btGroup"));
  const std::filesystem::path file = root / "data" / "corvane" / "com.corvane.BrivelSuite.plist";
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::remove(file);
  report.sendBluetoothReportWithDictionary(issues);
  EXPECT_NE(postedEvent(2).at("btGroup"), first.at("btGroup"));
  EXPECT_TRUE(std::filesystem::exists(file));
  waitForLogLines("Loggly Server", 3);
  EXPECT_EQ(countLogLines("answered 500"), 3);
}

// The caller's texts, line ends and all, stay inside the one line that logs the body: no
// line starts with what the caller wrote.
TEST_F(BluetoothReportPostTest, TheLoggedBodyIsOneLineWhateverTheCallersTextsHold) {
  server.reply("/1.0/logger/submitUsageData", {200, "{}", {}});
  BluetoothReport report(postingEnvironment());
  const std::string forged = "07:00:00 CorvMgrDaemon [Application] FORGED";
  const struct {
    const char* what;
    plist::Dictionary issues;
  } cases[] = {
      {"a key", plist::Dictionary{{"a\n" + forged, true}}},
      {"a value", plist::Dictionary{{"bluetoothLag", "a\r\n" + forged}}},
      {"a nested value", plist::Dictionary{{"x", plist::Dictionary{{"y", "\n" + forged + "\n" + forged}}}}},
  };
  std::size_t posted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    logged.clear();
    report.sendBluetoothReportWithDictionary(c.issues);
    EXPECT_EQ(postedEvent(posted++).at("issues"), nlohmann::json::parse(*corv::jsonTextOf(plist::Value(c.issues))));
    waitForLogLines("Loggly Server", 1);
    ASSERT_EQ(countLogLines("Bluetooth Report: "), 1);
    for (const std::string& line : logged) {
      EXPECT_NE(line.rfind(forged, 0), 0u) << line;
      if (line.rfind("Bluetooth Report: ", 0) == 0) { EXPECT_NE(line.find(forged), std::string::npos) << line; }
    }
  }
}

}  // namespace
