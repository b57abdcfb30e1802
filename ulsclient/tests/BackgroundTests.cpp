#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "ulsclient/Background.h"
#include "ulsclient/Client.h"
#include "ulsclient/EventQueue.h"
#include "ulsclient/EventRecords.h"
#include "ulsclient/Tunables.h"
#include "ulsclient/tests/ClientTestSupport.h"

namespace uls {
namespace {

using json = nlohmann::json;
using std::chrono::seconds;

class BackgroundTest : public testing::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    registry().LoadRegistryParameters();
    registry().clientid();
    clearQueue();
    background_ = std::make_unique<Background>(parts());
    start_ = now_;
    settings_.host = "analytics.background.invalid";
    // Every upload and phone home is made with the settings the client was handed.
    seams().uploadNow = [this](const ClientParts& client, const std::string&) {
      EXPECT_EQ(&client.settings, &settings_);
      uploads_.push_back(secondsSinceStart());
      return sent_;
    };
    seams().phoneHome = [this](const ClientParts& client, const std::string&) {
      EXPECT_EQ(&client.settings, &settings_);
      phoneHomes_.push_back(secondsSinceStart());
      return json();
    };
  }
  long secondsSinceStart() const { return std::chrono::duration_cast<seconds>(now_ - start_).count(); }

  // Runs the background thread's body here for `passes` waits, each of which times out
  // after 10 seconds of the fake clock.
  void runQuietPasses(int passes) {
    int done = 0;
    seams().waitForWake = [&](std::condition_variable&, std::unique_lock<std::mutex>&, seconds timeout) {
      now_ += timeout;
      if (++done == passes) clientState().backgroundRun = false;
      return false;
    };
    clientState().backgroundRun = true;
    background_->bgthread();
  }

  // The background thread's body of this client, with its own schedule.
  std::unique_ptr<Background> background_;
  WallClock::time_point start_;
  std::vector<long> uploads_;
  std::vector<long> phoneHomes_;
  bool sent_ = true;
};

TEST_F(BackgroundTest, IdleUploadComesAtTheFirstTimeoutPastTheLimit) {
  tunables().maxLastUploadSeconds = 43200;
  tunables().phoneHomeSeconds = 1'000'000;
  runQuietPasses(43210 / 10 * 2 + 5);
  EXPECT_EQ(uploads_, (std::vector<long>{43210, 86420}));
  // Each idle upload writes its own "force" record first.
  std::string events = readText(eventsPath());
  EXPECT_EQ(lines(events).size(), 2u);
  EXPECT_NE(events.find("\"evcat\":\"force\",\"evname\":\"upload\""), std::string::npos);
  EXPECT_EQ(json::parse(readText(registryPath()))["LastUpload"], "2023-11-15 22:13:40.000000");
}

TEST_F(BackgroundTest, AnUploadNotSentLeavesTheLastUploadTimeAndIsTriedOneIntervalLater) {
  sent_ = false;
  tunables().maxLastUploadSeconds = 1000;
  tunables().phoneHomeSeconds = 1'000'000;
  runQuietPasses(210);
  EXPECT_EQ(uploads_, (std::vector<long>{1010, 2020}));
  EXPECT_FALSE(json::parse(readText(registryPath())).contains("LastUpload"));
  EXPECT_EQ(registry().getLastUpload(), "");
}

TEST_F(BackgroundTest, LastUploadFromTheRegistryCounts) {
  auto r = json::parse(readText(registryPath()));
  r["LastUpload"] = "2023-11-14 22:00:00.000000";  // 800 s before the start
  writeText(registryPath(), r.dump());
  registry().refresh();
  tunables().maxLastUploadSeconds = 1000;
  tunables().phoneHomeSeconds = 1'000'000;
  runQuietPasses(30);
  EXPECT_EQ(uploads_, (std::vector<long>{210}));
}

TEST_F(BackgroundTest, PhoneHomeComesEveryIntervalUnlessThePassUploaded) {
  tunables().maxLastUploadSeconds = 1'000'000;
  tunables().phoneHomeSeconds = 3600;
  runQuietPasses(730);
  EXPECT_EQ(phoneHomes_, (std::vector<long>{3610, 7220}));
  EXPECT_TRUE(uploads_.empty());

  phoneHomes_.clear();
  clearQueue();
  background_ = std::make_unique<Background>(parts());
  start_ = now_;
  tunables().maxLastUploadSeconds = 3600;
  registry().checkSetLastUpload([this](const std::string&) { return registry().utctime(); });
  runQuietPasses(362);
  EXPECT_EQ(uploads_, (std::vector<long>{3610}));
  EXPECT_EQ(phoneHomes_, (std::vector<long>{3620}));  // the pass after the upload
}

TEST_F(BackgroundTest, LastPassUploadsOnlyWhenSwitchedOff) {
  for (int level : {1, 2}) {
    uploads_.clear();
    queue().addToQueue(R"({"evcat":"last"})");
    clientState().backgroundRun = false;
    queue().finishBackground(level);
    background_->bgthread();
    EXPECT_EQ(uploads_.size(), level == 2 ? 1u : 0u) << level;
    EXPECT_TRUE(queue().queuedRecords().empty());
  }
  EXPECT_EQ(lines(readText(eventsPath())).size(), 2u);
}

class ReadingLoopTest : public testing::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    registry().clientid();
    ASSERT_EQ(::pipe(fds_), 0);
  }
  void TearDown() override {
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
    ClientTest::TearDown();
  }
  // The fake wait times out `timeouts` times, then reports input.
  ReadEnd readAfterTimeouts(int timeouts, const std::string& input) {
    waits_ = 0;
    seams().waitForInput = [this, timeouts](int, std::chrono::milliseconds timeout) {
      EXPECT_EQ(timeout, std::chrono::milliseconds(20000));
      return ++waits_ > timeouts ? InputWait::Readable : InputWait::Timeout;
    };
    EXPECT_EQ(::write(fds_[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    LineReader reader(fds_[0]);
    return readLines(reader, true, parts());
  }
  int fds_[2] = {-1, -1};
  int waits_ = 0;
};

TEST_F(ReadingLoopTest, IdleShutdown) {
  struct Case {
    bool idleShutdown;
    std::uint64_t limit;
    int timeouts;  // before input arrives
    bool shutDown;
    int waits;
  };
  const Case cases[] = {
      {true, 600, 100, true, 31},    // ends after the 31st empty wait
      {true, 600, 30, false, 31},    // input at the 31st wait keeps it going
      {true, 20, 100, true, 2},
      {true, 19, 1000, false, 1001},  // below 20 it never ends for idleness
      {false, 600, 1000, false, 1001},
  };
  for (const Case& c : cases) {
    clientState().idleShutdown = c.idleShutdown;
    tunables().timeoutShutdownSeconds = c.limit;
    ReadEnd end = readAfterTimeouts(c.timeouts, c.shutDown ? "" : ".EOF\n");
    EXPECT_EQ(end.idleShutdown, c.shutDown) << c.limit << " " << c.timeouts;
    EXPECT_EQ(waits_, c.waits) << c.limit << " " << c.timeouts;
    if (!c.shutDown) {
      EXPECT_EQ(end.level, 1);
    }
  }
}

TEST_F(ReadingLoopTest, EndsOfInput) {
  struct Case {
    std::string input;
    int level;
    std::size_t records;
  };
  const Case cases[] = {
      {"{\"evcat\":\"a\"}\n", 1, 1},                    // the pipe closes after a line
      {"{\"evcat\":\"a\"}\n{\"evcat\":\"b\"}", 1, 2},  // a last line without a line feed
      {"{\"evcat\":\"a\"}\n.OFF\n{\"evcat\":\"b\"}\n", 2, 1},
      {".EOF\n{\"evcat\":\"b\"}\n", 1, 0},
      {"", 1, 0},
  };
  for (const Case& c : cases) {
    clearQueue();
    ::close(fds_[0]);
    ASSERT_EQ(::pipe(fds_), 0);
    ASSERT_EQ(::write(fds_[1], c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
    ::close(fds_[1]);
    fds_[1] = -1;
    seams() = machineSeams(library_);  // the real wait: a closed pipe reports its hang-up
    seams().now = [this] { return now_; };
    seams().collectSystemData = [](const ClientParts&) { return json::object(); };
    LineReader reader(fds_[0]);
    ReadEnd end = readLines(reader, true, parts());
    EXPECT_EQ(end.level, c.level) << c.input;
    EXPECT_FALSE(end.idleShutdown);
    EXPECT_EQ(queue().queuedRecords().size(), c.records) << c.input;
  }
}

TEST_F(ReadingLoopTest, AnUnreachableRegistryLosesTheLineButNotTheClient) {
  renewRegistry();  // no cached client id: every record needs the registry
  clearQueue();
  std::filesystem::remove(registryPath());
  std::filesystem::create_directories(registryPath());
  seams().pause = [](std::chrono::seconds) {};
  seams().waitForInput = [](int, std::chrono::milliseconds) { return InputWait::Readable; };
  const std::string input = "{\"evcat\":\"a\"}\n.PAUSE\n.EOF\n";
  ASSERT_EQ(::write(fds_[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  LineReader reader(fds_[0]);
  ReadEnd end = readLines(reader, true, parts());
  EXPECT_EQ(end.level, 1);
  EXPECT_TRUE(queue().queuedRecords().empty());
  // The background thread's passes fail the same way and keep what is queued.
  queue().addToQueue(R"({"n":1})");
  clientState().backgroundRun = false;
  Background(parts()).bgthread();
  EXPECT_EQ(queue().queuedRecords().size(), 1u);
  // The events file's lock is not left held for the other clients.
  int events = ::open(eventsPath().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(events, 0);
  EXPECT_EQ(::flock(events, LOCK_EX | LOCK_NB), 0);
  ::close(events);
}

TEST(CommandLine, Switches) {
  struct Case {
    std::vector<std::string> args;
    CommandLine expected;
  };
  auto make = [](std::optional<std::string> debug, std::optional<bool> idle, bool noUpload, bool version, bool header,
                 std::optional<std::string> input) {
    CommandLine c;
    c.debugOut = debug;
    c.idleShutdown = idle;
    c.noUpload = noUpload;
    c.version = version;
    c.header = header;
    c.inputFile = input;
    return c;
  };
  const Case cases[] = {
      {{"--debugout", "/tmp/made-up.log"}, make("/tmp/made-up.log", {}, false, false, false, {})},
      {{"-xdebugout", "a.log"}, make("a.log", {}, false, false, false, {})},
      {{"--Debugout", "a.log"}, make({}, {}, false, false, false, "a.log")},
      {{"--debugout"}, make({}, {}, false, false, false, {})},
      {{"--set", "idleshutdown"}, make({}, true, false, false, false, {})},
      {{"--set", "NOIDLESHUTDOWN"}, make({}, false, false, false, false, {})},
      {{"--set", "sometimes"}, make({}, {}, false, false, false, {})},
      {{"--noupload", "events.txt"}, make({}, {}, true, false, false, "events.txt")},
      {{"--version", "--noupload"}, make({}, {}, false, true, false, {})},
      {{"-xheader", "x"}, make({}, {}, false, false, true, {})},
      {{"-header"}, make({}, {}, false, false, false, {})},  // the switch "eader"
      {{"first.txt", "--unknown", "second.txt"}, make({}, {}, false, false, false, "second.txt")},
  };
  for (const Case& c : cases) {
    CommandLine got = parseCommandLine(c.args);
    std::string label = c.args.front();
    EXPECT_EQ(got.debugOut, c.expected.debugOut) << label;
    EXPECT_EQ(got.idleShutdown, c.expected.idleShutdown) << label;
    EXPECT_EQ(got.noUpload, c.expected.noUpload) << label;
    EXPECT_EQ(got.version, c.expected.version) << label;
    EXPECT_EQ(got.header, c.expected.header) << label;
    EXPECT_EQ(got.inputFile, c.expected.inputFile) << label;
  }
}

}  // namespace
}  // namespace uls
