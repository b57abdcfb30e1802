/*
 * Drives the analytics object with a child process as its client, a hand-driven run loop and an
 * in-process notification center. A typical test sets the opt-in, acts on the object, notes the
 * child's pid while there is a current engine, ends the client, waits for the child and then
 * compares what it logged. Timers run through advance, so the one-second release of an engine can
 * be checked to the millisecond. One test runs a build of the real client against a local HTTPS
 * server, and the last one calls the registry clean-up directly on files.
 */
#include <signal.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "CORVAnalytics/CORVAnalytics.h"
#include "CORVAnalytics/OptInFiles.h"
#include "CORVAnalytics/UserEventFiles.h"
#include "CORVAnalytics/tests/AnalyticsTestSupport.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/https/MockHttpsServer.h"
#include "testing/https/TestCertificates.h"
#include "testing/Patience.h"

namespace corv {
namespace {

using json = nlohmann::json;
using std::chrono::milliseconds;

// The helpers read the child's log, which is complete only once the child has ended, so tests call
// waitForChild before they compare its lines.
class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override { analytics_ = std::make_unique<testing::RecordingAnalytics>(environment()); }
  // The loop and the center go in as plain pointers to the fixture's members, so objects made from
  // this must not outlive the fixture.
  CORVAnalytics::Environment environment(const std::string& applicationId = "com.example.probe") {
    return {folders_.settings(applicationId), &loop_, &center_};
  }
  // Writes the file behind the analytics object's back, as another process would: no hook runs and
  // no notification is posted.
  void optIn(bool value) { writeSuiteDefaultsOptIn(*CORVAnalyticsSuiteDefaultsPath(folders_.settings()), value); }
  // Waits for the current engine's child (or the given one) to end, then lets the loop
  // see it.
  void waitForChild(pid_t pid) {
    // The order matters: waitUntilEnded leaves the ended child uncollected, and the loop run after
    // it lets the engine notice the end.
    testing::waitUntilEnded(pid);
    loop_.runUntilIdle();
  }
  // Lines that start with a dot are commands to the client, such as ".EOF"; those that start with
  // a brace are events.
  std::vector<std::string> controlLines() {
    std::vector<std::string> out;
    for (const auto& line : folders_.childLines())
      if (!line.empty() && line[0] == '.') out.push_back(line);
    return out;
  }
  // Joins category, name and data with slashes. An event that has only the category "one" gives
  // "one//", since the members it lacks are written as empty strings.
  std::vector<std::string> eventNames() {
    std::vector<std::string> out;
    for (const auto& line : folders_.childLines())
      if (!line.empty() && line[0] == '{') {
        json event = json::parse(line);
        out.push_back(event["evcat"].get<std::string>() + "/" + event["evname"].get<std::string>() + "/" +
                      event["evdata"].get<std::string>());
      }
    return out;
  }
  std::filesystem::path clientFolder() { return CORVAnalyticsClientDataFolder(folders_.settings()); }
  void makeEventFiles() {
    std::filesystem::create_directories(clientFolder());
    for (const char* name : {"ulsevents.json", "ulsevents.json42.current", "ulsevents.json.send", "registry.json"})
      std::ofstream(clientFolder() / name) << "{}\n";
  }
  std::set<std::string> clientFiles() {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(clientFolder())) names.insert(e.path().filename());
    return names;
  }

  testing::AnalyticsFolders folders_;
  runloop::ManualRunLoop loop_;
  ipc::InProcessNotificationCenter center_;
  // Declared last and so destroyed first, while the loop and the center it points to still exist.
  std::unique_ptr<testing::RecordingAnalytics> analytics_;
};

TEST_F(AnalyticsTest, OptingInStartsTheClientAnnouncesAndTells) {
  analytics_->onUserOptedIn(true);
  loop_.runUntilIdle();
  // The stored value differs between the hooks: the first runs before the opt-in is in the file,
  // the second after it.
  EXPECT_EQ(analytics_->hooks, (std::vector<std::string>{"will YES stored NO", "did YES stored YES"}));
  ASSERT_NE(analytics_->engine(), nullptr);
  // Taken now, because closing leaves no current engine to ask for the pid.
  pid_t pid = analytics_->engine()->analyticsTask();
  ASSERT_EQ(center_.posted().size(), 1u);
  EXPECT_EQ(center_.posted()[0].name, "CORVAnalyticsSyncSuite::com.example.suite");
  // The notification carries the sender's application id, by which a receiver can tell its own
  // posts from those of others.
  EXPECT_EQ(center_.posted()[0].object, "com.example.probe");
  analytics_->closeAnalytics();
  waitForChild(pid);
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"settings/collect_anonymous_data/true"}));
  EXPECT_EQ(controlLines(), (std::vector<std::string>{".EOF"}));
}

TEST_F(AnalyticsTest, OptingOutStopsAtOnceEndsWithEofAndRemovesTheEvents) {
  struct Case {
    bool quietly, flush, uninstalling, engineRunning;
  };
  // Only quietly and engineRunning change what is expected below; flush and uninstalling are
  // varied to show that the outcome stays the same with them.
  const Case cases[] = {
      {false, true, false, true},  {false, false, false, true}, {true, true, false, true},
      {false, true, true, true},   {true, false, true, true},   {false, true, false, false},
  };
  for (const Case& c : cases) {
    std::string label = std::to_string(c.quietly) + std::to_string(c.flush) + std::to_string(c.uninstalling) +
                        std::to_string(c.engineRunning);
    // New folders for each case also point CORV_TEST_CHILD_LOG at a new log, so a child started in
    // this case does not add to the lines of an earlier one.
    testing::AnalyticsFolders folders;
    auto analytics = std::make_unique<testing::RecordingAnalytics>(
        CORVAnalytics::Environment{folders.settings(), &loop_, &center_});
    // The center is shared by all cases, so its record is cleared before this case's posts are
    // counted.
    center_.clearPosted();
    writeSuiteDefaultsOptIn(*CORVAnalyticsSuiteDefaultsPath(folders.settings()), true);
    auto dataFolder = CORVAnalyticsClientDataFolder(folders.settings());
    std::filesystem::create_directories(dataFolder);
    // The last name is a decoy: "x" is no number, so the file belongs to no batch and has to
    // survive the opt-out.
    for (const char* name : {"ulsevents.json", "ulsevents.json42.current", "ulsevents.json.send", "registry.json",
                             "ulsevents.jsonx.current"})
      std::ofstream(dataFolder / name) << "{}\n";
    if (c.uninstalling) analytics->prepareForUninstallation();
    pid_t pid = 0;
    if (c.engineRunning) {
      // Starts the engine and leaves one line that must reach the client ahead of the end command.
      analytics->sendAnalyticsWithDictionary({{"evcat", "before"}});
      pid = analytics->engine()->analyticsTask();
    }
    analytics->onUserOptedIn(false, c.quietly, c.flush);
    // Unlike on opting in, the first hook already sees NO: the value is off before either hook
    // runs.
    EXPECT_EQ(analytics->hooks, (std::vector<std::string>{"will NO stored NO", "did NO stored NO"})) << label;
    EXPECT_EQ(analytics->engine(), nullptr);
    // Neither an event nor a quit after the opt-out may bring an engine back.
    analytics->sendAnalyticsWithDictionary({{"evcat", "after"}});
    analytics->onAppQuit();
    EXPECT_EQ(analytics->engine(), nullptr) << label;
    if (pid) {
      // The engine is no longer current but stays in the set while its client is ending.
      EXPECT_EQ(analytics->analyticsSet().size(), 1u);
      waitForChild(pid);
    }
    loop_.runUntilIdle();
    std::vector<std::string> lines = folders.childLines();
    if (c.engineRunning) {
      // Exactly two lines: neither the opt-out itself nor the two calls after it reached the
      // client.
      ASSERT_EQ(lines.size(), 2u) << label;
      EXPECT_NE(lines[0].find("\"evcat\":\"before\""), std::string::npos);
      // Even when uninstalling, an opt-out ends the client with ".EOF", whereas closeAnalytics
      // would send ".OFF" then.
      EXPECT_EQ(lines[1], ".EOF") << label;
    } else {
      EXPECT_TRUE(lines.empty());
    }
    std::set<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dataFolder)) left.insert(e.path().filename());
    // The registry stays as a file, since only its id members are taken out; the event files are
    // gone.
    EXPECT_EQ(left, (std::set<std::string>{"registry.json", "ulsevents.jsonx.current"})) << label;
    // A quiet opt-out does everything else but posts no notification to other processes.
    EXPECT_EQ(center_.posted().size(), c.quietly ? 0u : 1u) << label;
    loop_.advance(std::chrono::seconds(1));
    EXPECT_TRUE(analytics->analyticsSet().empty());
  }
}

TEST_F(AnalyticsTest, EventsAreDroppedWhileTheFilesSayNoEvenWithAnEngine) {
  optIn(true);
  analytics_->sendAnalyticsWithDictionary({{"evcat", "one"}});
  pid_t pid = analytics_->engine()->analyticsTask();
  optIn(false);  // another process opted out; its notification has not come yet
  // The engine is still running here, so the event can only be dropped because the opt-in is
  // looked up for each event.
  analytics_->sendAnalyticsWithDictionary({{"evcat", "two"}});
  optIn(true);
  analytics_->sendAnalyticsWithDictionary({{"evcat", "three"}});
  analytics_->closeAnalytics();
  waitForChild(pid);
  // The same client got both events: opting back in made the running engine usable again without a
  // restart.
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"one//", "three//"}));
}

TEST_F(AnalyticsTest, SyncNotificationsOfOthersAreFollowedAndOwnOnesIgnored) {
  optIn(true);
  analytics_->launchApp();
  pid_t pid = analytics_->engine()->analyticsTask();
  loop_.runUntilIdle();  // the observer is registered on the loop
  optIn(false);
  // Posted under this object's own application id, so it is ignored although the file now says NO.
  center_.post("CORVAnalyticsSyncSuite::com.example.suite", "com.example.probe", {});
  loop_.runUntilIdle();
  EXPECT_TRUE(analytics_->hooks.empty());
  EXPECT_NE(analytics_->engine(), nullptr);
  // The same notification from another application id is followed, and the file's value is taken
  // over.
  center_.post("CORVAnalyticsSyncSuite::com.example.suite", "com.example.settings", {});
  loop_.runUntilIdle();
  // Both hooks see NO because the file was changed before the notification came.
  EXPECT_EQ(analytics_->hooks, (std::vector<std::string>{"will NO stored NO", "did NO stored NO"}));
  EXPECT_EQ(analytics_->engine(), nullptr);
  waitForChild(pid);
  EXPECT_EQ(controlLines(), (std::vector<std::string>{".EOF"}));
  EXPECT_EQ(center_.posted().size(), 2u);  // the two above: a synced process posts nothing

  optIn(true);
  center_.post("CORVAnalyticsSyncSuite::com.example.suite", "com.example.settings", {});
  loop_.runUntilIdle();
  ASSERT_NE(analytics_->engine(), nullptr);  // the other process opted in: ours starts too
  EXPECT_TRUE(eventNames().empty());         // quietly
  pid = analytics_->engine()->analyticsTask();
  analytics_->closeAnalytics();
  waitForChild(pid);
}

TEST_F(AnalyticsTest, StartAndQuitEvents) {
  optIn(true);
  // Quitting before any start: the event is sent, but there is no session yet, so its group is
  // empty.
  analytics_->onAppQuit();
  analytics_->onAppStarted();
  std::string first = analytics_->session();
  // The fixed 4 marks a version 4 UUID, and the class [89AB] its variant; only upper-case digits
  // match.
  EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
  // The initiator becomes the event's data, and every start opens a new session.
  analytics_->onAppStartedByInitiator("login");
  std::string second = analytics_->session();
  EXPECT_NE(first, second);
  analytics_->onAppStartedByInitiator("");
  analytics_->onAppQuit();
  pid_t pid = analytics_->engine()->analyticsTask();
  analytics_->closeAnalytics();
  waitForChild(pid);
  std::vector<std::string> groups;
  for (const auto& line : folders_.childLines())
    if (line[0] == '{') groups.push_back(json::parse(line)["evgroup"]);
  ASSERT_EQ(groups.size(), 5u);
  EXPECT_EQ(groups[0], "");
  EXPECT_EQ(groups[1], first);
  EXPECT_EQ(groups[2], second);
  // The quit belongs to the session of the last start and does not end it: session() still answers
  // the same id.
  EXPECT_EQ(groups[4], analytics_->session());
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"app/exit/", "app/open/", "app/open/login", "app/open/",
                                                    "app/exit/"}));
}

// Each case pairs a preparation with a way to end and the one command the client must hear.
// Lambdas without captures convert to the plain function pointers of Case.
TEST_F(AnalyticsTest, EndingTheClient) {
  struct Case {
    const char* label;
    void (*prepare)(CORVAnalytics&);
    void (*end)(CORVAnalytics&);
    const char* line;
  };
  const Case cases[] = {
      {"close", [](CORVAnalytics&) {}, [](CORVAnalytics& a) { a.closeAnalytics(); }, ".EOF"},
      {"shutoff", [](CORVAnalytics&) {}, [](CORVAnalytics& a) { a.shutoff(); }, ".OFF"},
      {"close when uninstalling", [](CORVAnalytics& a) { a.prepareForUninstallation(); },
       [](CORVAnalytics& a) { a.closeAnalytics(); }, ".OFF"},
      {"close when upgrading", [](CORVAnalytics& a) { a.prepareForUpgrade(); },
       [](CORVAnalytics& a) { a.closeAnalytics(); }, ".OFF"},
  };
  optIn(true);
  for (const Case& c : cases) {
    // All cases share one log; without removing it, the commands of earlier cases would be counted
    // again.
    std::filesystem::remove(folders_.root() / "child.log");
    testing::RecordingAnalytics analytics(environment());
    c.prepare(analytics);
    c.end(analytics);  // no engine yet: one is started to hear it
    ASSERT_EQ(analytics.analyticsSet().size(), 1u) << c.label;
    EXPECT_EQ(analytics.engine(), nullptr);
    analytics.waitForNilEngine();  // at once
    // The pid comes from the set, because the engine started to pass on the command is no longer
    // the current one.
    waitForChild((*analytics.analyticsSet().begin())->analyticsTask());
    EXPECT_EQ(controlLines(), (std::vector<std::string>{c.line})) << c.label;
    // Lets the engine's release come due while this case's analytics object still exists.
    loop_.advance(std::chrono::seconds(1));
  }
  optIn(false);
  testing::RecordingAnalytics off(environment());
  off.closeAnalytics();
  off.shutoff();
  EXPECT_TRUE(off.analyticsSet().empty());  // nothing is started to be told
}

TEST_F(AnalyticsTest, AnEngineIsReleasedOneSecondAfterItsClientEnded) {
  optIn(true);
  // Told to end: kept in the set until a second after its client ended.
  analytics_->launchApp();
  pid_t pid = analytics_->engine()->analyticsTask();
  analytics_->closeAnalytics();
  waitForChild(pid);
  EXPECT_EQ(analytics_->analyticsSet().size(), 1u);
  // One millisecond short of the second the engine must still be there; the next millisecond
  // releases it.
  loop_.advance(milliseconds(999));
  EXPECT_EQ(analytics_->analyticsSet().size(), 1u);
  loop_.advance(milliseconds(1));
  EXPECT_TRUE(analytics_->analyticsSet().empty());

  // Current, and its client went away: a second later there is no current engine, and the
  // next event makes a new one.
  analytics_->launchApp();
  auto engine = analytics_->engine();
  pid = engine->analyticsTask();
  // The client dies without having been told to, so the engine is still current when its child
  // ends.
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  waitForChild(pid);
  loop_.advance(milliseconds(999));
  // Until the second is over, the engine of the dead client remains the current one.
  EXPECT_EQ(analytics_->engine(), engine);
  loop_.advance(milliseconds(1));
  EXPECT_EQ(analytics_->engine(), nullptr);
  analytics_->sendAnalyticsWithDictionary({{"evcat", "next"}});
  ASSERT_NE(analytics_->engine(), nullptr);
  // The event after the release gets a newly made engine, not the old one revived.
  EXPECT_NE(analytics_->engine(), engine);
  pid = analytics_->engine()->analyticsTask();
  analytics_->closeAnalytics();
  waitForChild(pid);
}

// An object is made with the loop it runs on: without one it is refused, not made to fail
// at its first event.
TEST_F(AnalyticsTest, AnEnvironmentWithoutAMainLoopIsRefused) {
  CORVAnalytics::Environment withoutLoop = environment();
  withoutLoop.mainLoop = nullptr;
  // The braces matter: with parentheses the statement would declare a new variable called
  // withoutLoop instead of making an object from the environment.
  EXPECT_THROW(CORVAnalytics{withoutLoop}, std::invalid_argument);
}

// With the real client (its test build, its analytics host the test's HTTPS server):
// what an opt-in hands it is kept in the user's events file, and its 12-hour upload timer,
// run out by the test's trigger, sends it in one POST; after an opt-out nothing is kept,
// nothing more reaches it, nothing is sent and the registry keeps no id of the user.
TEST_F(AnalyticsTest, WithTheRealClientOptingInUploadsOnTheTimerAndOptingOutSendsAndKeepsNothing) {
  corv::testing::TestCertificateAuthority ca("Corvane analytics test CA");
  corv::testing::TemporaryFile caFile(ca.certificatePem());
  corv::testing::MockHttpsServer server(ca.issueForLoopback());
  server.reply("/events", {200, "{}", {}});
  CORVAnalyticsSettings settings = folders_.settings();
  settings.ulsclientPath = CORV_ULSCLIENT_TEST_BUILD;
  const std::filesystem::path conf = settings.dataHome / "ulsclient.conf";
  std::filesystem::create_directories(settings.dataHome);
  std::ofstream(conf) << "host=127.0.0.1:" << server.port() << "\nsecret=QWERTYUIOPASDFGHJKLZXCVBN\nswid=15\n";
  // Previous values are kept as optionals, so that a variable that was unset can be told from one
  // that was empty when they are put back at the end.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  // Set before the first engine starts, since a child gets its environment when it is started.
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"XDG_DATA_HOME", settings.dataHome.string()},
           {"CORV_ULSCLIENT_TEST_CONF", conf.string()},
           {"CORV_ULSCLIENT_TEST_CA_FILE", caFile.path()}}) {
    const char* previous = std::getenv(name.c_str());
    // Copied into a string before setenv, which may make the pointer from getenv invalid.
    saved.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  const auto posts = [&] {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.method == "POST";
    return n;
  };
  enum class Ending { Closed, UploadTimer, OptedOut };
  for (Ending ending : {Ending::Closed, Ending::UploadTimer, Ending::OptedOut}) {
    SCOPED_TRACE(ending == Ending::Closed ? "closed" : ending == Ending::UploadTimer ? "upload timer" : "opted out");
    auto folder = CORVAnalyticsClientDataFolder(settings);
    // Each round starts without a data folder, so the registry and events found later were written
    // in this round.
    std::filesystem::remove_all(folder);
    // The server is shared by the rounds and keeps its requests, so posts are compared with the
    // count from before this round.
    const std::size_t postsBefore = posts();
    testing::RecordingAnalytics analytics({settings, &loop_, &center_});
    analytics.onUserOptedIn(true);
    analytics.onAppStarted();
    for (int i = 0; i < 40; ++i) analytics.sendAnalyticsWithDictionary({{"evcat", "probe"}, {"evdata", i}});
    pid_t pid = analytics.engine()->analyticsTask();
    // The client has written a batch once the events file is there (and takes the
    // trigger from then on).
    for (const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
         !std::filesystem::exists(folder / "ulsevents.json") && std::chrono::steady_clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(folder / "ulsevents.json"));
    if (ending == Ending::UploadTimer) {
      ASSERT_EQ(::kill(pid, SIGUSR1), 0);
      ASSERT_TRUE(server.waitForRequests(server.requests().size() + 1));
    }
    if (ending == Ending::OptedOut) {
      analytics.onUserOptedIn(false);
      // The word "late" is a marker: it occurs in no other event here, and the client's files are
      // searched for it afterwards.
      analytics.sendAnalyticsWithDictionary({{"evcat", "probe"}, {"evdata", "late"}});
      EXPECT_EQ(analytics.engine(), nullptr);
    } else {
      analytics.closeAnalytics();
    }
    // The files and the request count are looked at only after the client has ended, when it can
    // no longer write or send.
    waitForChild(pid);
    ASSERT_TRUE(std::filesystem::exists(folder / "registry.json"));
    json registry = json::parse(std::ifstream(folder / "registry.json"));
    switch (ending) {
      case Ending::Closed: {
        std::ifstream events(folder / "ulsevents.json");
        const std::string text((std::istreambuf_iterator<char>(events)), std::istreambuf_iterator<char>());
        size_t probes = 0;
        // Counts the quoted word. An application id such as "com.example.probe" does not match,
        // because no quote stands directly before its "probe".
        for (size_t at = text.find("\"probe\""); at != std::string::npos; at = text.find("\"probe\"", at + 1)) ++probes;
        // All 40 events of the loop must be kept; the opt-in and start events have other
        // categories and are not counted.
        EXPECT_EQ(probes, 40u) << text;
        EXPECT_EQ(posts(), postsBefore) << "no upload before its time";
        EXPECT_FALSE(registry.contains("LastUpload")) << "no upload was sent";
        EXPECT_TRUE(registry.contains("ClientId"));
        break;
      }
      case Ending::UploadTimer: {
        // Exactly one more: the upload on the timer is not followed by a second one when the
        // client is closed.
        EXPECT_EQ(posts(), postsBefore + 1);
        const auto sent = server.requests().back();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.path, "/events");
        EXPECT_NE(sent.body.find("ulsclientevents.gz"), std::string::npos);
        EXPECT_TRUE(registry.contains("LastUpload"));
        break;
      }
      case Ending::OptedOut:
        EXPECT_EQ(posts(), postsBefore) << "a POST after the opt-out";
        EXPECT_FALSE(std::filesystem::exists(folder / "ulsevents.json"));
        // The registry file was found above and still parses as JSON; only the ids must be gone
        // from it.
        EXPECT_FALSE(registry.contains("ClientId")) << registry.dump();
        EXPECT_FALSE(registry.contains("UploadId")) << registry.dump();
        // Looks through every file left in the folder, so the marker would also be found in a
        // batch or leftover file.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
          std::ifstream in(entry.path());
          const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
          EXPECT_EQ(text.find("late"), std::string::npos) << entry.path();
        }
        break;
    }
  }
  for (const auto& [name, value] : saved) {
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
}

// The ids of the client's registry go with an opt-out; its other members stay. A registry
// that is no JSON object is emptied; a link in its place is left alone.
TEST(ClientIdentity, TheRegistryLosesTheClientAndUploadIds) {
  testing::AnalyticsFolders folders;
  const auto folder = CORVAnalyticsClientDataFolder(folders.settings());
  std::filesystem::create_directories(folder);
  const auto registry = folder / kRegistryFileName;
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    bool done;
  };
  // A rewritten registry ends with a line feed, as "{}\n" does. The case without an id has none in
  // its expected text, which shows that the file was not written at all.
  const std::vector<Case> cases{
      {"both ids and more",
       R"({"ClientId":"5b0c1d2e-made-up","UploadId":"77aa-made-up","LastUpload":"2026-12-01 10:00:00.000000","MaxLineBuf":"30"})",
       R"({"LastUpload":"2026-12-01 10:00:00.000000","MaxLineBuf":"30"})" "\n", true},
      {"the client id only", R"({"ClientId":"5b0c1d2e-made-up"})", "{}\n", true},
      {"no id", R"({"MaxLineBuf":"30"})", R"({"MaxLineBuf":"30"})", true},
      {"no JSON object", "ClientId 5b0c1d2e-made-up", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the call reads it.
    std::ofstream(registry, std::ios::trunc) << c.before;
    EXPECT_EQ(removeClientIdentity(folder), c.done);
    std::ifstream in(registry);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), c.after);
  }
  // Clears the name for both steps that follow: the call without a registry, and the link created
  // in its place.
  std::filesystem::remove(registry);
  EXPECT_TRUE(removeClientIdentity(folder)) << "no registry holds no id";
  const auto elsewhere = folders.settings().dataHome / "elsewhere.json";
  std::ofstream(elsewhere) << R"({"ClientId":"kept"})";
  std::filesystem::create_symlink(elsewhere, registry);
  // The link makes the open fail with an error other than ENOENT, so the answer is false: whether
  // an id remains is not known.
  EXPECT_FALSE(removeClientIdentity(folder));
  std::ifstream kept(elsewhere);
  // The link's target must still hold its id, which shows that nothing was written through the
  // link.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), R"({"ClientId":"kept"})");
}

}  // namespace
}  // namespace corv
