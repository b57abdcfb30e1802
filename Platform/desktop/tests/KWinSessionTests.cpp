// The application in front on KDE Plasma through the active window script: KWin's part is
// played by a connection of the test's own that owns org.kde.KWin on a private bus (it loads
// and runs the script as KWin's scripting interface does, and calls back as the script
// would); a real headless KWin loads and runs the script where it can be started.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <sys/stat.h>

#include <fstream>
#include <mutex>

#include "Platform/desktop/KWinForegroundSource.h"
#include "Platform/desktop/tests/ConnectionOnLoop.h"
#include "Platform/desktop/tests/HeadlessKWin.h"
#include "Platform/ipc/SenderCheck.h"
#include "Platform/ipc/tests/BusTestSupport.h"
#include "Platform/ipc/tests/PrivateBus.h"

namespace desktop {
namespace {

using testing::ConnectionOnLoop;
using testing::waitFor;

// Follows the active window from KWin to the agent over a private bus with two sides, each a
// connection on a loop of its own. The source, on the agent's side, unloads, loads and runs its
// script through KWin's objects; activate() then sends the Activated call the script would send,
// and the source updates the application in front and reports a switch. What the loops record is
// guarded by mutexes, and the tests poll it with waitFor because calls arrive later than they are
// sent. The source is created, asked and destroyed on the agent's loop.
constexpr const char* kAgentName = "com.corvane.manager.Daemon";

// KWin's scripting interface as far as the source uses it.
struct FakeKWin {
  explicit FakeKWin(ConnectionOnLoop& bus) : bus(bus) {
    bus.onLoop([&] {
      bus.connection->requestName("org.kde.KWin");
      scripting = sdbus::createObject(*bus.connection, "/Scripting");
      // False tells the source that no script of this name was loaded; it is expected to go on and
      // load its own.
      scripting->registerMethod("unloadScript").onInterface("org.kde.kwin.Scripting").implementedAs([this](const std::string& name) {
        std::lock_guard lock(mutex);
        calls.push_back("unload " + name);
        return false;
      });
      scripting->registerMethod("loadScript").onInterface("org.kde.kwin.Scripting").implementedAs(
          [this](const std::string& path, const std::string& name) {
            std::lock_guard lock(mutex);
            calls.push_back("load " + name);
            scriptPath = path;
            // The script's id, which has to match the object path "/7" below, where the run call
            // arrives.
            return 7;
          });
      scripting->finishRegistration();
      script = sdbus::createObject(*bus.connection, "/7");
      script->registerMethod("run").onInterface("org.kde.kwin.Script").implementedAs([this] {
        std::lock_guard lock(mutex);
        calls.push_back("run");
      });
      script->finishRegistration();
      bus.driver->refresh();
    });
  }
  // The method handlers use this object's mutex and lists, so the bus objects are removed on their
  // loop before those members go.
  ~FakeKWin() {
    bus.onLoop([&] {
      script.reset();
      scripting.reset();
    });
  }
  // What the script does at an activated window.
  void activate(const std::string& resourceClass, const std::string& desktopFileName, const std::string& pid) {
    bus.onLoop([&] {
      auto agent = sdbus::createProxy(*bus.connection, kAgentName, KWinForegroundSource::kObjectPath);
      // The reply is dropped, so a refused call does not show here; tests have to look at the
      // source's state or log.
      agent->callMethodAsync("Activated")
          .onInterface(KWinForegroundSource::kInterface)
          .withArguments(resourceClass, desktopFileName, pid)
          .uponReplyInvoke([](const sdbus::Error*) {});
      bus.driver->rearm();
    });
  }
  // Returns a copy made under the lock, since the loop may add calls while the test compares.
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return calls;
  }

  // Used again in the destructor, so the connection has to outlive this object; tests declare it
  // first.
  ConnectionOnLoop& bus;
  std::unique_ptr<sdbus::IObject> scripting, script;
  std::mutex mutex;
  std::vector<std::string> calls;
  std::string scriptPath;
};

class KWinSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    agent = std::make_unique<ConnectionOnLoop>(bus->address());
    agent->onLoop([&] {
      agent->connection->requestName(kAgentName);
      agent->driver->refresh();
    });
    std::filesystem::create_directories(data.path() / "applications");
    // The file's name without its suffix is the identifier expected later as bundleIdentifier.
    std::ofstream(data.path() / "applications/org.example.Notes.desktop")
        << "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n";
    identity = std::make_unique<ApplicationIdentity>(corv::DesktopEntryDirectories{{data.path()}});
  }
  void TearDown() override {
    // The source refers to the agent's connection, so it is destroyed within stop(). After a
    // skipped SetUp there is no agent to stop.
    if (agent) agent->stop([&] { source.reset(); });
  }
  void startSource(bool foreign = false) {
    agent->onLoop([&] {
      std::unique_ptr<ipc::SenderCheck> check;
      if (foreign)
        check = std::make_unique<ipc::testing::ForeignSenderCheck>(std::vector<std::string>{});
      else
        check = std::make_unique<ipc::BusSenderCheck>(*agent->connection, agent->rearm());
      KWinForegroundSource::Options options{kAgentName, data.path() / "state", agent->rearm(),
                                            [this](const std::string& line) {
                                              std::lock_guard lock(mutex);
                                              lines.push_back(line);
                                            }};
      source = std::make_unique<KWinForegroundSource>(*agent->connection, std::move(check), std::move(options), *identity);
      // A failed assertion leaves only this lambda; the failure is recorded, but startSource()
      // still returns to the test.
      ASSERT_TRUE(source->start(agent->loop, [this] {
        std::lock_guard lock(mutex);
        ++switches;
      }));
    });
  }
  // Asks on the agent's loop, where the source also takes its calls. The local is filled by
  // reference, so this relies on onLoop() returning only after the lambda has run.
  std::optional<ForegroundApplication> front() {
    std::optional<ForegroundApplication> app;
    agent->onLoop([&] { app = source->activeApplication(); });
    return app;
  }
  int timesLogged(const std::string& part) {
    std::lock_guard lock(mutex);
    int times = 0;
    // Adds 0 or 1 for each line, so a line that holds the text twice counts once.
    for (const auto& line : lines) times += line.find(part) != std::string::npos;
    return times;
  }
  std::string logText() {
    std::lock_guard lock(mutex);
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    return all;
  }
  int switchCount() {
    std::lock_guard lock(mutex);
    return switches;
  }

  // Members are destroyed from the last to the first, so the mutex, lines and counter below go
  // before the source whose callbacks use them; this works because TearDown has already reset the
  // source.
  corv::testing::TempDir data;
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<ConnectionOnLoop> agent;
  std::unique_ptr<ApplicationIdentity> identity;
  std::unique_ptr<KWinForegroundSource> source;
  std::mutex mutex;
  std::vector<std::string> lines;
  int switches = 0;
};

TEST_F(KWinSession, TheScriptIsLoadedAndRunAndItsCallsFromKWinTellTheWindowInFront) {
  ConnectionOnLoop kwinSide(bus->address());
  FakeKWin kwin(kwinSide);
  startSource();
  // Three calls make up the whole start: unload, load, run. Waiting for the third means the script
  // path has been recorded as well.
  ASSERT_TRUE(waitFor([&] { return kwin.seen().size() == 3; })) << logText() << ::testing::PrintToString(kwin.seen());
  EXPECT_EQ(kwin.seen(), (std::vector<std::string>{"unload corvane-active-window", "load corvane-active-window", "run"}));
  // The script calls the agent's name and is the user's alone.
  struct stat status {};
  ASSERT_EQ(::stat(kwin.scriptPath.c_str(), &status), 0) << kwin.scriptPath;
  // The mask leaves the permission bits: 0600 is read and write for the owner and nothing for
  // group or others.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  std::ifstream in(kwin.scriptPath);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, KWinForegroundSource::script(kAgentName));
  EXPECT_NE(text.find("callDBus(\"com.corvane.manager.Daemon\""), std::string::npos) << text;

  // The test's own pid is used so that the path can be compared with /proc/self/exe.
  kwin.activate("notes", "org.example.Notes", std::to_string(::getpid()));
  ASSERT_TRUE(waitFor([&] { return switchCount() == 1; }));
  auto app = front();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->bundleIdentifier, "org.example.Notes");
  EXPECT_EQ(app->windowClass, "notes");
  EXPECT_EQ(app->pid, ::getpid());
  EXPECT_EQ(app->path, std::filesystem::read_symlink("/proc/self/exe").string());

  // A window KWin knows no desktop file of (its class names it), and a pid that is no
  // process id; each after the notes window again, so that each is another application.
  for (const char* pid : {"0", "-1", "4294967297", "12ab", ""}) {
    kwin.activate("notes", "org.example.Notes", std::to_string(::getpid()));
    // Waits for the window and not for the count, because in the first round notes is already in
    // front and its activation is no switch.
    ASSERT_TRUE(waitFor([&] { return front() && front()->windowClass == "notes"; })) << pid;
    const int before = switchCount();
    kwin.activate("Made-Up-Tool", "", pid);
    ASSERT_TRUE(waitFor([&] { return switchCount() == before + 1; })) << pid;
    EXPECT_EQ(front()->bundleIdentifier, "") << pid;
    EXPECT_EQ(front()->windowClass, "Made-Up-Tool") << pid;
    EXPECT_EQ(front()->pid, 0) << pid;
  }
}

TEST_F(KWinSession, OnlyAnotherApplicationActivatedIsASwitch) {
  ConnectionOnLoop kwinSide(bus->address());
  FakeKWin kwin(kwinSide);
  startSource();
  ASSERT_TRUE(waitFor([&] { return kwin.seen().size() == 3; })) << logText();
  const std::string self = std::to_string(::getpid());
  kwin.activate("notes", "org.example.Notes", self);
  ASSERT_TRUE(waitFor([&] { return switchCount() == 1; }));
  // The same window activated again, or another window of it: KWin tells the same record.
  for (int i = 0; i < 50; ++i) kwin.activate("notes", "org.example.Notes", self);
  // The calls are taken in order: once the next application is in front, all are taken.
  kwin.activate("sketch", "", std::to_string(::getppid()));
  ASSERT_TRUE(waitFor([&] { return front() && front()->windowClass == "sketch"; })) << logText();
  // One switch to notes and one to sketch; the 50 repeats between them added none.
  EXPECT_EQ(switchCount(), 2);
  kwin.activate("notes", "org.example.Notes", self);
  ASSERT_TRUE(waitFor([&] { return front() && front()->windowClass == "notes"; })) << logText();
  // Going back counts again: a record is compared with the application in front, not with those
  // seen earlier.
  EXPECT_EQ(switchCount(), 3);
}

TEST_F(KWinSession, CallsFromAnyoneButKWinOfTheSameUserAreIgnored) {
  ConnectionOnLoop kwinSide(bus->address());
  FakeKWin kwin(kwinSide);
  startSource(true);  // KWin's connection counts as another user's
  ASSERT_TRUE(waitFor([&] { return kwin.seen().size() == 3; }));
  kwin.activate("notes", "org.example.Notes", "1");
  // A refused call changes nothing that front() shows, so the log line is the sign that it was
  // handled.
  ASSERT_TRUE(waitFor([&] { return timesLogged("of another user was ignored") == 1; }));

  // A process that is not KWin calls as the script would.
  ConnectionOnLoop impostorSide(bus->address());
  // This connection does not own org.kde.KWin, so its call is refused for its sender although the
  // arguments are the same.
  impostorSide.onLoop([&] {
    auto target = sdbus::createProxy(*impostorSide.connection, kAgentName, KWinForegroundSource::kObjectPath);
    target->callMethodAsync("Activated")
        .onInterface(KWinForegroundSource::kInterface)
        .withArguments(std::string("notes"), std::string("org.example.Notes"), std::string("1"))
        .uponReplyInvoke([](const sdbus::Error*) {});
    impostorSide.driver->rearm();
  });
  ASSERT_TRUE(waitFor([&] { return timesLogged("which is not KWin, was ignored") == 1; }));
  // Checked after both refusals are logged, so an empty result cannot mean that a call is still on
  // its way.
  EXPECT_EQ(front(), std::nullopt);
  EXPECT_EQ(switchCount(), 0);
}

TEST_F(KWinSession, WithoutKWinTheSourceSaysSo) {
  startSource();
  // With no owner of KWin's name start() still succeeds; the failure is told later, through the
  // log.
  ASSERT_TRUE(waitFor([&] { return timesLogged("KWin did not load the active window script") == 1; }));
  EXPECT_EQ(front(), std::nullopt);
}

// A headless KWin (its virtual back end) on the test's bus.
TEST_F(KWinSession, ARealKWinLoadsAndRunsTheScript) {
  if (const std::string why = testing::HeadlessKWin::unavailable(); !why.empty()) GTEST_SKIP() << why;
  testing::HeadlessKWin kwin(bus->address());
  ASSERT_TRUE(kwin.ready()) << "kwin_wayland did not start: " << kwin.logText();
  // A connection apart from the agent's, so that these blocking calls do not hold up the loop the
  // source works on.
  auto probe = sdbus::createSessionBusConnectionWithAddress(bus->address());
  auto scripting = sdbus::createProxy(*probe, "org.kde.KWin", "/Scripting");
  // A failed call gives no value instead of false, so the check before the start passes only if
  // KWin really answered "not loaded", and the wait after it goes on through errors.
  auto loaded = [&] {
    try {
      bool isLoaded = false;
      scripting->callMethod("isScriptLoaded")
          .onInterface("org.kde.kwin.Scripting")
          .withArguments(std::string(KWinForegroundSource::kPluginName))
          .storeResultsTo(isLoaded);
      return std::optional<bool>(isLoaded);
    } catch (const sdbus::Error&) {
      return std::optional<bool>();
    }
  };
  EXPECT_EQ(loaded(), false);
  startSource();
  ASSERT_TRUE(waitFor([&] { return loaded() == true; })) << logText() << kwin.logText();
  // KWin ran it: a script that failed would have said so in KWin's log.
  EXPECT_EQ(timesLogged("KWin did not"), 0) << logText();
  EXPECT_EQ(kwin.logText().find("TypeError"), std::string::npos) << kwin.logText();
}

}  // namespace
}  // namespace desktop
