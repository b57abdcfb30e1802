// CorvMgrDaemon as a process on a private session bus, with python3-dbusmock's logind on a
// private system bus: single instance, the launch's announcements, session, sleep and power
// events, SIGTERM and SIGHUP running the termination sequence with the settings written, and
// a change answered over the bus kept by an agent killed right after.

#include <fcntl.h>
#include <poll.h>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <string>
#include <vector>
#include <cstdint>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/tests/TempDir.h"
#include "Platform/plist/File.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/app/DaemonAccessServer.h"
#include "Mac/Daemon/app/tests/AgentProcess.h"
#include "Mac/Daemon/app/tests/ForgedLogLines.h"
#include "Mac/Daemon/app/tests/LeavingCaller.h"
#include "Platform/desktop/ScriptOutput.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/MethodServer.h"
#include "Platform/ipc/tests/ChildProcess.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace agent::testing {
namespace {

using namespace std::chrono_literals;

class AgentProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    session = std::make_unique<ipc::testing::PrivateBus>();
    system = std::make_unique<ipc::testing::PrivateBus>();
    logind = std::make_unique<ipc::testing::DbusMockTemplate>(system->address(), "logind");
    ASSERT_TRUE(logind->waitForName("org.freedesktop.login1"));
    auto manager = sdbus::createProxy(logind->connection(), "org.freedesktop.login1", "/org/freedesktop/login1");
    std::string path;
    manager->callMethod("AddSession")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments("c1", "seat0", std::uint32_t(::getuid()), "tester", true)
        .storeResultsTo(path);
    sessionPath = path;
  }

  void emit(const char* signal, bool value) {
    auto mock = sdbus::createProxy(logind->connection(), "org.freedesktop.login1", "/org/freedesktop/login1");
    std::vector<sdbus::Variant> args{sdbus::Variant(value)};
    mock->callMethod("EmitSignal")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments("org.freedesktop.login1.Manager", signal, "b", args);
  }

  void setSessionActive(bool active) {
    // The template changes the property and tells its watchers (PropertiesChanged).
    auto object = sdbus::createProxy(logind->connection(), "org.freedesktop.login1", sessionPath);
    std::map<std::string, sdbus::Variant> changed{{"Active", sdbus::Variant(active)}};
    object->callMethod("UpdateProperties")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments("org.freedesktop.login1.Session", changed);
  }

  corv::testing::TempDir home;
  std::unique_ptr<ipc::testing::PrivateBus> session;
  std::unique_ptr<ipc::testing::PrivateBus> system;
  std::unique_ptr<ipc::testing::DbusMockTemplate> logind;
  std::string sessionPath;
};

// The rig fails the running test where it finds the agent ended by a signal the test did
// not send it (a crash): as it waits for the end, as it asks whether it runs, and as it
// goes; a signal sent through the rig is no failure. The crash is an abort's SIGABRT, which
// the sanitizer builds leave to end the agent as they do their own reports.
TEST_F(AgentProcessTest, TheRigFailsTheTestOfAnAgentDeadByASignalItWasNotSent) {
  // Until the agent has ended, left for the rig to reap.
  const auto untilEnded = [](AgentProcess& agent) {
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(agent.pid()), &info, WEXITED | WNOWAIT);
  };
  const struct {
    const char* name;
    std::function<void(AgentProcess&)> find;
  } findings[] = {
      {"waiting for its end", [](AgentProcess& agent) { agent.wait(); }},
      {"asking whether it runs",
       [&](AgentProcess& agent) {
         untilEnded(agent);
         agent.running();
       }},
      {"going", untilEnded},
  };
  for (const auto& finding : findings) {
    SCOPED_TRACE(finding.name);
    EXPECT_NONFATAL_FAILURE(
        {
          NotificationLog notes(session->address());
          AgentProcess agent(home, session->address(), system->address(), "agent.log");
          notes.waitFor(kDarwinNotificationUpAndRunning);
          ::kill(agent.pid(), SIGABRT);
          finding.find(agent);
        },
        "which the test did not send");
  }
  NotificationLog notes(session->address());
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(notes.waitFor(kDarwinNotificationUpAndRunning)) << agent.log();
  agent.signal(SIGABRT);
  EXPECT_EQ(agent.wait(), 128 + SIGABRT);
}

TEST_F(AgentProcessTest, ASecondStartExitsWithoutPostingWhileTheFirstKeepsTheName) {
  NotificationLog notes(session->address());
  AgentProcess first(home, session->address(), system->address(), "first.log");
  ASSERT_TRUE(notes.waitFor(kNotificationDaemonLaunched)) << first.log();
  ASSERT_TRUE(notes.waitFor(kDarwinNotificationUpAndRunning)) << first.log();

  AgentProcess second(home, session->address(), system->address(), "second.log");
  EXPECT_EQ(second.wait(), 2) << second.log();
  EXPECT_THAT(second.log(), ::testing::HasSubstr("another CorvMgrDaemon owns com.corvane.manager.Daemon"));

  // The first one still answers; nothing was announced by the second.
  ipc::DaemonAccessClient client(session->address());
  EXPECT_EQ(client.getDaemonVersion(), "10.26.0");
  EXPECT_EQ(notes.count(kNotificationDaemonLaunched), 1u);
  EXPECT_EQ(notes.count(kNotificationDaemonStopped), 0u);
  EXPECT_EQ(notes.count(kNotificationBrivelUninstall), 0u);
}

// The number of times `text` is in `log`.
std::size_t occurrences(const std::string& log, const std::string& text) {
  std::size_t count = 0;
  for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
  return count;
}

// A start that fails once the device library's facade is made (the name is held by
// another agent) leaves with its status after shutting the library down once; the normal
// end shuts it down once too, in its termination steps.
TEST_F(AgentProcessTest, TheDeviceLibraryIsShutDownOnceWhetherTheStartFailsOrTheAgentEnds) {
  // How often a log has the line of an end before the termination steps, and the lines
  // of the library's shutdown.
  const auto shutdownLines = [](const std::string& log) {
    return std::vector<std::size_t>{occurrences(log, "the agent ends before its termination steps ran"),
                                    occurrences(log, "the device library shuts down"),
                                    occurrences(log, "the device library has shut down")};
  };
  NotificationLog notes(session->address());
  AgentProcess first(home, session->address(), system->address(), "first.log");
  ASSERT_TRUE(notes.waitFor(kDarwinNotificationUpAndRunning)) << first.log();

  AgentProcess second(home, session->address(), system->address(), "second.log");
  ASSERT_EQ(second.wait(), 2) << second.log();
  const std::string failed = second.log();
  EXPECT_EQ(shutdownLines(failed), (std::vector<std::size_t>{1, 1, 1})) << failed;
  EXPECT_LT(failed.find("another CorvMgrDaemon owns"), failed.find("the device library shuts down")) << failed;

  first.signal(SIGTERM);
  ASSERT_EQ(first.wait(), 0) << first.log();
  const std::string ended = first.log();
  EXPECT_EQ(shutdownLines(ended), (std::vector<std::size_t>{0, 1, 1})) << ended;
  EXPECT_LT(ended.find("before cdevio.reset()"), ended.find("the device library shuts down")) << ended;
  EXPECT_LT(ended.find("the device library has shut down"), ended.find("applicationWillTerminate] end")) << ended;
}

// On a bus other users reach, a program of another user holds the agent's name: the agent
// exits as a second start does, and its line names that owner and its user instead of
// taking it for another agent.
TEST_F(AgentProcessTest, ANameHeldByAnotherUsersProgramIsToldApartFromAnotherAgent) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "starting a process as a second user needs root (in a user namespace of its own the bus still "
                    "sees this same user)";
  constexpr uid_t kOtherUid = 65534;  // nobody
  session = std::make_unique<ipc::testing::PrivateBus>(ipc::testing::PrivateBus::Users::kEveryone);
  ipc::testing::DbusMockTemplate squatter(
      session->address(),
      ipc::testing::DbusMockTemplate::Object{ipc::DaemonAccessClient::kBusName, ipc::DaemonAccessClient::kObjectPath,
                                             ipc::DaemonAccessClient::kInterface},
      kOtherUid);
  ASSERT_TRUE(squatter.waitForName(ipc::DaemonAccessClient::kBusName));
  std::string owner;
  sdbus::createProxy(squatter.connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus")
      ->callMethod("GetNameOwner")
      .onInterface("org.freedesktop.DBus")
      .withArguments(std::string(ipc::DaemonAccessClient::kBusName))
      .storeResultsTo(owner);

  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  EXPECT_EQ(agent.wait(), 2) << agent.log();
  EXPECT_THAT(agent.log(), ::testing::HasSubstr("com.corvane.manager.Daemon is held by " + owner +
                                                ", a program of user 65534, not of this user; this one exits"));
  EXPECT_THAT(agent.log(), ::testing::Not(::testing::HasSubstr("another CorvMgrDaemon")));
}

// The settings server and the device manager use one data folder, the user's
// $XDG_DATA_HOME/corvane: the device packages' folders and the older product's device list
// both lie in its DeviceData.
TEST_F(AgentProcessTest, SettingsServerAndDeviceManagerShareTheDataFolderOfXdgDataHome) {
  const std::filesystem::path data = home / "data";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  NotificationLog notes(session->address());
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ::unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(notes.waitFor(kDarwinNotificationUpAndRunning)) << agent.log();

  ipc::DaemonAccessClient client(session->address());
  std::optional<std::string> path;
  client.call(kDaemonAccessInterface, "getPackagePathForDeviceIdForExtendedModelIdCreateIfNeeded",
              [](sdbus::Message& m) { m << std::uint32_t(0x1234) << std::uint32_t(0) << true; },
              [&](sdbus::Message& m) { path = ipc::DaemonAccessClient::readOptionalString(m); });
  const std::filesystem::path deviceData = data / "corvane" / "DeviceData";
  EXPECT_EQ(path, (deviceData / "0x00001234").string());
  EXPECT_TRUE(std::filesystem::is_directory(deviceData / "0x00001234"));
  // The older product's list is not there yet at a first start: no error, only its path.
  EXPECT_THAT(agent.log(), ::testing::HasSubstr("-- no list of the older product's devices yet at " +
                                                (deviceData / "Ambrel.plist").string()));
  EXPECT_THAT(agent.log(), ::testing::Not(::testing::HasSubstr("Error reading plist")));
  // Nor is the updater's list of the newer product's devices.
  EXPECT_THAT(agent.log(), ::testing::Not(::testing::HasSubstr("Error reading json")));
}

// The agent reads its command line and hands the log folder it names to the cross-computer
// core's container: a named argument is taken, and one it cannot read is said, not fatal.
TEST_F(AgentProcessTest, TheAgentReadsItsNamedArgumentsAndSaysWhichItCannotRead) {
  NotificationLog notes(session->address());
  const std::string logs = (home / "logs").string();
  AgentProcess agent(home, session->address(), system->address(), "agent.log", {}, 3, {},
                     {"--log_directory=" + logs, "stray"});
  ASSERT_TRUE(notes.waitFor(kDarwinNotificationUpAndRunning)) << agent.log();
  EXPECT_THAT(agent.log(), ::testing::HasSubstr("CorvMgrDaemon [Application] Failed to parse 'stray': the arguments "
                                                "from there on are ignored\n"));
}

// The plug-in host's lines are in the agent's log, under the host's log name and led by its
// tag: the informative lines of its start at the agent's detail level. On this fresh home
// there is no SDK folder yet: the host names it, and finds nothing wrong.
TEST_F(AgentProcessTest, ThePluginHostsLinesAreInTheAgentsLogUnderItsName) {
  NotificationLog notes(session->address());
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(notes.waitFor(kDarwinNotificationUpAndRunning)) << agent.log();
  EXPECT_TRUE(agent.waitForLog("CorvMgrDaemon [XLogPluginManager] PluginManager: Creating renderer\n"));
  EXPECT_THAT(agent.log(), ::testing::HasSubstr("PluginManager: No plugins folder at '" +
                                                (home / ".local/share/corvane/Plugins").string() +
                                                "' yet: no plugins from there\n"));
  EXPECT_THAT(agent.log(), ::testing::Not(::testing::HasSubstr("PluginManager: Exception caught")));
}

// Log collection through the running agent and the script it ships: the suite's log files
// written since the date, and nothing else, land in one archive on the user's Desktop; a
// collection that cannot be done is answered as a failure.
TEST_F(AgentProcessTest, CollectedLogsAreTheSuitesOwnSinceTheDateInAnArchiveOnTheDesktop) {
  namespace fs = std::filesystem;
  const fs::path logs = home / ".local/state/corvane/xlog_corvane";
  fs::create_directories(logs / "older");
  std::ofstream(logs / "CorvMgrDaemon.log") << "recent\n";
  std::ofstream(logs / "older" / "Corv Brivel.log") << "recent too\n";
  std::ofstream(logs / "last-year.log") << "old\n";
  const auto yearAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  fs::last_write_time(logs / "last-year.log", yearAgo);
  std::ofstream(home / "private.txt") << "not a log\n";
  fs::create_symlink(home / "private.txt", logs / "linked.log");
  const fs::path desktop = home / "Desktop";
  std::ofstream(desktop) << "a file where the Desktop folder should be\n";

  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  NotificationLog notes(session->address());
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ::unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(notes.waitFor(kDarwinNotificationUpAndRunning)) << agent.log();
  ipc::DaemonAccessClient client(session->address());
  const double anHourAgo =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() - 3600;
  auto collect = [&] {
    client.call(kDaemonAccessInterface, "collectLogsFromDate", [&](sdbus::Message& m) { m << anHourAgo; }, {});
  };

  try {
    collect();
    ADD_FAILURE() << "a collection without a Desktop folder was answered as done";
  } catch (const sdbus::Error& e) {
    EXPECT_EQ(e.getName(), "org.freedesktop.DBus.Error.Failed");
    EXPECT_THAT(e.getMessage(), ::testing::HasSubstr("no destination folder"));
  }
  EXPECT_THAT(agent.log(), ::testing::HasSubstr("log collection failed: "));

  fs::remove(desktop);
  ASSERT_NO_THROW(collect()) << agent.log();
  std::vector<fs::path> archives;
  for (const auto& entry : fs::directory_iterator(desktop)) archives.push_back(entry.path());
  ASSERT_EQ(archives.size(), 1u);
  EXPECT_EQ(archives[0].filename().string().rfind("Corvane Logs ", 0), 0u) << archives[0];
  EXPECT_EQ(fs::status(archives[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path lister = home / "list.sh";
  std::ofstream(lister) << "tar -tzf \"$1\" | LC_ALL=C sort\n";
  const auto listing = desktop::runShellScript(lister, {archives[0].string()});
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->exitStatus, 0);
  // Log files the agent itself wrote since it started may be there too; never the old
  // one, the link or what lies outside the log folder.
  EXPECT_THAT(listing->output, ::testing::HasSubstr("./CorvMgrDaemon.log\n"));
  EXPECT_THAT(listing->output, ::testing::HasSubstr("./older/Corv Brivel.log\n"));
  EXPECT_THAT(listing->output, ::testing::Not(::testing::HasSubstr("last-year.log")));
  EXPECT_THAT(listing->output, ::testing::Not(::testing::HasSubstr("linked.log")));
  EXPECT_THAT(listing->output, ::testing::Not(::testing::HasSubstr("private.txt")));
}

// This system has no updater nor plug-in installer: an update check, the successor
// product's download and a plug-in installation are each answered at once with the failure
// the service reports, never left waiting.
TEST_F(AgentProcessTest, RequestsOfServicesThisSystemLacksAreAnsweredWithTheirFailure) {
  ASSERT_TRUE(plist::writePropertyListFile(home.path() / ".config/corvane/com.corvane.tarsel.plist",
                                           plist::Dictionary{{"PluginInstallerElevation",
                                                              (home.path() / "no-elevation").string()}})
                  .ok());
  NotificationLog notes(session->address(), {kNotificationUpdater, kNotificationPluginInstall});
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(notes.waitFor(kDarwinNotificationUpAndRunning)) << agent.log();
  ipc::DaemonAccessClient client(session->address());

  auto updaterResult = [&](const std::string& product) {
    return notes.waitFor([&](const ipc::Notification& n) {
      return n.name == kNotificationUpdater && n.userInfo.getString("product_name") == product;
    });
  };
  client.call(kDaemonAccessInterface, "checkCorvMgrUpdates", {}, {});
  const auto check = updaterResult("corvmgr");
  ASSERT_TRUE(check) << agent.log();
  EXPECT_EQ(check->userInfo.getInteger("message_id"), 0);  // a download
  EXPECT_EQ(check->userInfo.getInteger("ipc_result"), 2);  // DownloadFailure
  client.call(kDaemonAccessNewSoftwareInterface, "downloadBrivelNewSoftwareInstaller", {}, {});
  const auto successor = updaterResult("corvvelmora");
  ASSERT_TRUE(successor) << agent.log();
  EXPECT_EQ(successor->userInfo.getInteger("ipc_result"), 2);

  const std::string guid = "b230b36c-c624-40e3-a120-5486fdf4df0e";  // on the agent's list: installed for real
  client.call(kDaemonAccessInterface, "installPlugins",
              [&](sdbus::Message& m) {
                ipc::writeDictionaries(m, {plist::Dictionary{{"pluginGUID", guid}, {"whitelisted", true}, {"modelId", 0x4082}}});
              },
              {});
  const auto installed = notes.waitFor([&](const ipc::Notification& n) {
    return n.name == kNotificationPluginInstall && n.userInfo.getString("PlugInGuid") == guid;
  });
  ASSERT_TRUE(installed) << agent.log();
  EXPECT_EQ(installed->userInfo.getInteger("PlugsetterResult"), -1);
  EXPECT_EQ(installed->userInfo.getInteger("modelId"), 0x4082);
}

TEST_F(AgentProcessTest, SessionSleepAndPowerEventsFromLogindReachTheAgent) {
  NotificationLog notes(session->address());
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(notes.waitFor(kNotificationDaemonLaunched)) << agent.log();

  emit("PrepareForSleep", true);
  EXPECT_TRUE(agent.waitForLog("Corv Brivel Daemon will sleep")) << agent.log();
  emit("PrepareForSleep", false);
  EXPECT_TRUE(agent.waitForLog("Corv Brivel Daemon did wake")) << agent.log();
  setSessionActive(false);
  EXPECT_TRUE(agent.waitForLog("Session did resign active")) << agent.log();
  EXPECT_TRUE(agent.waitForLog("[QBDaemonAPI] sessionDidResignActive")) << agent.log();
  setSessionActive(true);
  EXPECT_TRUE(agent.waitForLog("Session did become active")) << agent.log();
  emit("PrepareForShutdown", true);
  EXPECT_TRUE(agent.waitForLog("_willPowerOff")) << agent.log();

  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
  // Powering off skips the microphone unmute but still ends the normal way.
  EXPECT_THAT(agent.log(), ::testing::HasSubstr("applicationWillTerminate] end"));
}

// Each sleep and each wake leaves one line in the log the agent writes by default.
TEST_F(AgentProcessTest, SleepAndWakeLeaveOneLineEachAtTheDefaultLogLevel) {
  NotificationLog notes(session->address());
  AgentProcess agent(home, session->address(), system->address(), "agent.log", {}, AgentProcess::kDefaultLogLevel);
  ASSERT_TRUE(notes.waitFor(kNotificationDaemonLaunched)) << agent.log();
  const auto count = [&agent](const std::string& text) {
    const std::string log = agent.log();
    size_t n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  const auto waitForCount = [&count](const std::string& text, size_t n) {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      if (count(text) >= n) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  };
  for (size_t cycle = 1; cycle <= 2; ++cycle) {
    emit("PrepareForSleep", true);
    ASSERT_TRUE(waitForCount("Corv Brivel Daemon will sleep", cycle)) << agent.log();
    emit("PrepareForSleep", false);
    ASSERT_TRUE(waitForCount("Corv Brivel Daemon did wake", cycle)) << agent.log();
  }
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
  EXPECT_EQ(count("Corv Brivel Daemon will sleep"), 2u) << agent.log();
  EXPECT_EQ(count("Corv Brivel Daemon did wake"), 2u) << agent.log();
}

// The session bus goes away while the agent is still starting: the agent is held (as a
// loaded machine holds it) as soon as it has the given number of connections to the bus
// (the first owns its name, the second posts its notifications) and the bus stops
// meanwhile. Once let go it ends: the normal way, or with status 1 when the bus was gone
// before its notifications could be connected; never killed by a signal, never left running.
TEST_F(AgentProcessTest, EndsWhenTheSessionBusGoesAwayWhileItStarts) {
  for (const unsigned connections : {1u, 2u}) {
    SCOPED_TRACE(connections);
    session = std::make_unique<ipc::testing::PrivateBus>();
    AgentProcess agent(home, session->address(), system->address(), "agent.log");
    {
      auto connection = sdbus::createSessionBusConnectionWithAddress(session->address());
      auto busDriver = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
      const auto agentConnections = [&] {
        std::vector<std::string> names;
        busDriver->callMethod("ListNames").onInterface("org.freedesktop.DBus").storeResultsTo(names);
        unsigned count = 0;
        for (const auto& name : names) {
          if (name.empty() || name[0] != ':') continue;
          std::uint32_t pid = 0;
          try {
            busDriver->callMethod("GetConnectionUnixProcessID")
                .onInterface("org.freedesktop.DBus")
                .withArguments(name)
                .storeResultsTo(pid);
          } catch (const sdbus::Error&) {
            continue;  // gone meanwhile
          }
          if (pid == static_cast<std::uint32_t>(agent.pid())) ++count;
        }
        return count;
      };
      bool reached = false;
      for (auto until = std::chrono::steady_clock::now() + corv::testing::patience(); !reached && std::chrono::steady_clock::now() < until;)
        reached = agentConnections() >= connections;
      ASSERT_TRUE(reached) << agent.log();
      agent.signal(SIGSTOP);
    }
    session.reset();
    agent.signal(SIGCONT);
    const int status = agent.wait();
    EXPECT_TRUE(status == 0 || status == 1) << status << "\n" << agent.log();
  }
}

// SIGTERM, and SIGHUP (the terminal of an agent run by hand closed), run the termination
// steps in order and end the agent the normal way with its settings written.
TEST_F(AgentProcessTest, TerminationSignalsRunTheTerminationInOrderAndWriteTheSettings) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    // Each round sets the value the round before did not leave.
    const bool lowBatteryOsd = signal != SIGTERM;
    NotificationLog notes(session->address());
    AgentProcess agent(home, session->address(), system->address(), "agent.log");
    ASSERT_TRUE(notes.waitFor(kNotificationDaemonLaunched)) << agent.log();

    ipc::DaemonAccessClient client(session->address());
    auto global = client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
    global.set("lowBatteryOsd", lowBatteryOsd);
    client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, global);
    ASSERT_EQ(client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF).getBool("lowBatteryOsd", !lowBatteryOsd), lowBatteryOsd);

    agent.signal(signal);
    ASSERT_EQ(agent.wait(), 0) << agent.log();
    ASSERT_TRUE(notes.waitFor(kNotificationBrivelUninstall)) << agent.log();

    // After the launch: the stop notice (type 5), "stopped", and last "Brivel_Uninstall".
    std::vector<std::string> order;
    for (const auto& n : notes.seen()) {
      if (n.name == kNotificationDeviceNotification && n.userInfo.getInteger("notificationType") != 5) continue;
      order.push_back(n.name);
    }
    EXPECT_THAT(order, ::testing::ElementsAre(kNotificationDaemonLaunched, kDarwinNotificationUpAndRunning,
                                              kNotificationDeviceNotification, kNotificationDaemonStopped,
                                              kNotificationBrivelUninstall));

    const std::string log = agent.log();
    const auto unmute = log.find("terminate: unmute microphone");
    const auto library = log.find("before cdevio.reset()");
    const auto end = log.find("applicationWillTerminate] end");
    ASSERT_NE(unmute, std::string::npos) << log;
    EXPECT_LT(unmute, library);
    EXPECT_LT(library, end);

    auto stored =
        QBSettingsManager::loadPesistentDictionary(home / ".config/corvane/com.corvane.manager.setting.ffff.plist");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getBool("lowBatteryOsd", !lowBatteryOsd), lowBatteryOsd);
  }
}

// A change set over the bus right after another write of its file (the agent's start wrote
// it, and the change just before): the agent killed 0, 50 or 200 ms after the call was
// answered keeps it, and the change before it.
TEST_F(AgentProcessTest, AChangeAnsweredOverTheBusOutlivesAKillRightAfter) {
  const auto settingsFile = home / ".config/corvane/com.corvane.manager.setting.ffff.plist";
  int round = 0;
  for (const auto delay : {0ms, 50ms, 200ms}) {
    SCOPED_TRACE(delay.count());
    ++round;
    NotificationLog notes(session->address());
    AgentProcess agent(home, session->address(), system->address(), "agent.log");
    ASSERT_TRUE(notes.waitFor(kNotificationDaemonLaunched)) << agent.log();
    ipc::DaemonAccessClient client(session->address());
    auto global = client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
    global.set("lowBatteryOsd", round % 2 == 0);
    client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, global);
    global.set("mouseDoubleClickSpeed", 40 + round);
    client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, global);
    if (delay > 0ms) std::this_thread::sleep_for(delay);
    agent.signal(SIGKILL);
    EXPECT_EQ(agent.wait(), 128 + SIGKILL);

    const auto stored = QBSettingsManager::loadPesistentDictionary(settingsFile);
    ASSERT_TRUE(stored) << agent.log();
    EXPECT_EQ(stored->getInteger("mouseDoubleClickSpeed", -1), 40 + round) << agent.log();
    EXPECT_EQ(stored->getBool("lowBatteryOsd", round % 2 != 0), round % 2 == 0) << agent.log();
  }
}

// SIGTERM while 200 callers' calls are still waiting for the check of their user: the
// agent answers them and ends the normal way (the agent is held while the calls arrive
// and gets the signal as it resumes, so that it often stops with look-ups open; the
// server's own test makes that case certain).
TEST_F(AgentProcessTest, SigtermWhileManyCallsWaitForTheirCallersCheckEndsTheNormalWay) {
  NotificationLog notes(session->address());
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(notes.waitFor(kNotificationDaemonLaunched)) << agent.log();
  agent.signal(SIGSTOP);
  std::vector<std::unique_ptr<sdbus::IConnection>> callers;
  std::vector<std::unique_ptr<sdbus::IProxy>> proxies;
  for (int i = 0; i < 200; ++i) {
    callers.push_back(sdbus::createSessionBusConnectionWithAddress(session->address()));
    proxies.push_back(sdbus::createProxy(*callers.back(), kDaemonBusName, kDaemonObjectPath));
    proxies.back()
        ->callMethodAsync("getDaemonVersion")
        .onInterface(kDaemonAccessInterface)
        .uponReplyInvoke([](const sdbus::Error*, const std::string&) {});
    // Written out now: nobody drives these connections.
    for (auto poll = callers.back()->getEventLoopPollData(); poll.events & POLLOUT;
         poll = callers.back()->getEventLoopPollData()) {
      pollfd writable{poll.fd, POLLOUT, 0};
      ::poll(&writable, 1, 1000);
      callers.back()->processPendingRequest();
    }
  }
  agent.signal(SIGCONT);
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
  EXPECT_THAT(agent.log(), ::testing::HasSubstr("applicationWillTerminate] end"));
}

// A script's one-way call (sent without waiting, the caller leaving the bus at once) is
// stored by every fresh agent, however soon the caller's connection is gone.
TEST_F(AgentProcessTest, OneWaySettingsOfACallerThatLeavesAtOnceAreStoredInEveryFreshAgent) {
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    corv::testing::TempDir freshHome;
    ipc::testing::PrivateBus freshSession;
    NotificationLog notes(freshSession.address());
    AgentProcess agent(freshHome, freshSession.address(), system->address(), "agent.log");
    ASSERT_TRUE(notes.waitFor(kNotificationDaemonLaunched)) << agent.log();
    setGlobalSettingsAndLeave(freshSession.address(), plist::Dictionary{{"lowBatteryOsd", false}});
    // A later caller is served after it: its user is asked for after the first one's.
    ipc::DaemonAccessClient client(freshSession.address());
    EXPECT_EQ(client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF).getBool("lowBatteryOsd", true), false) << agent.log();
  }
}

// The resident size of process `pid` in kB ("VmRSS:" of its /proc status); 0 when unread.
long residentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// Ten thousand one-way changes of the global settings, two hundred keys each, sent on one
// connection while the agent is stopped (a caller that never waits, faster than the agent):
// while the agent takes them its resident size stays within 64 MB of its start, and once
// they are all stored (the same caller's waiting change after them is answered) it is back
// within 16 MB of it. Read as fast as they came, they grew it by hundreds of MB, which
// stayed.
TEST_F(AgentProcessTest, PipelinedOneWayChangesKeepTheAgentsMemoryBoundedAndItComesBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps what is freed";
#endif
  constexpr int kCalls = 10000, kKeys = 200;
  constexpr long kGrowthWhileTakenKb = 64 * 1024, kGrowthAfterKb = 16 * 1024;
  NotificationLog notes(session->address());
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(notes.waitFor(kNotificationDaemonLaunched)) << agent.log();
  auto caller = sdbus::createSessionBusConnectionWithAddress(session->address());
  auto proxy = sdbus::createProxy(*caller, kDaemonBusName, kDaemonObjectPath);
  const auto change = [&](int n) {
    auto call = proxy->createMethodCall(kDaemonAccessInterface, "setDeviceSettingsUnitIdSettings");
    plist::Dictionary settings;
    for (int k = 0; k < kKeys; ++k) settings.set("floodKey" + std::to_string(k), std::int64_t(n + k));
    call << std::uint32_t(0xFFFF) << std::uint32_t(0xFFFF);
    ipc::writeDictionary(call, settings);
    return call;
  };
  const auto writeOut = [&] {
    for (auto poll = caller->getEventLoopPollData(); poll.events & POLLOUT; poll = caller->getEventLoopPollData()) {
      pollfd writable{poll.fd, POLLOUT, 0};
      ::poll(&writable, 1, 1000);
      caller->processPendingRequest();
    }
  };
  // The agent knows the caller's user before the flood (its first call waits).
  proxy->callMethod(change(-1));
  const long start = residentKilobytes(agent.pid());
  ASSERT_GT(start, 0);

  agent.signal(SIGSTOP);
  for (int n = 0; n < kCalls; ++n) {
    auto call = change(n);
    call.dontExpectReply();
    proxy->callMethod(call);
    if (n % 100 == 99) writeOut();
  }
  bool answered = false;
  proxy->callMethod(
      change(kCalls), [&](sdbus::MethodReply&, const sdbus::Error*) { answered = true; },
      std::chrono::duration_cast<std::chrono::microseconds>(kGuard));
  writeOut();
  agent.signal(SIGCONT);
  long most = start;
  while (!answered) {
    const auto poll = caller->getEventLoopPollData();
    pollfd readable{poll.fd, poll.events, 0};
    ::poll(&readable, 1, 5);  // the pace of the samples
    while (caller->processPendingRequest()) {
    }
    most = std::max(most, residentKilobytes(agent.pid()));
  }
  const long after = residentKilobytes(agent.pid());
  EXPECT_LT(most, start + kGrowthWhileTakenKb) << "started at " << start << " kB";
  EXPECT_LT(after, start + kGrowthAfterKb) << "started at " << start << " kB";
  ipc::DaemonAccessClient client(session->address());
  EXPECT_EQ(client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF).getInteger("floodKey0", -1), kCalls);
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

// The settings caller run as `uid` with `arguments`, what it printed added to `printed`;
// its exit status, or -1 when it could not be run or did not end.
int runSettingsCaller(const std::vector<std::string>& arguments, uid_t uid, std::string* printed) {
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return -1;
  std::vector<std::string> command{CORV_SETTINGS_CALLER};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const pid_t caller = ipc::testing::startChildProcess(command, uid, -1, output[1]);
  ::close(output[1]);
  char buffer[256];
  for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) printed->append(buffer, size_t(got));
  ::close(output[0]);
  int status = 0;
  if (caller < 0 || ::waitpid(caller, &status, 0) != caller) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// On a bus that admits other users, the calls of a process running as another user are
// refused, whether its connection is still there or already gone, each with a log line
// naming the method; the same user's waiting call is served.
TEST_F(AgentProcessTest, SettingsFromAProcessOfAnotherUserAreNeverApplied) {
  if (::geteuid() != 0) GTEST_SKIP() << "starting a process as a second user needs root";
  constexpr uid_t kOtherUid = 65534;  // nobody
  session = std::make_unique<ipc::testing::PrivateBus>(ipc::testing::PrivateBus::Users::kEveryone);
  NotificationLog notes(session->address());
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(notes.waitFor(kNotificationDaemonLaunched)) << agent.log();

  const auto runCaller = [&](const char* mode, const char* key, std::string* printed) {
    return runSettingsCaller({session->address(), mode, key}, kOtherUid, printed);
  };
  std::string printed;
  EXPECT_EQ(runCaller("oneway", "lowBatteryOsd", &printed), 0);
  EXPECT_EQ(runCaller("wait", "lowBatteryOsd", &printed), 3);
  EXPECT_EQ(printed, "org.freedesktop.DBus.Error.AccessDenied\n");

  ipc::DaemonAccessClient client(session->address());
  EXPECT_EQ(client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF).getBool("lowBatteryOsd", true), true);
  ASSERT_TRUE(agent.waitForLog("refused setDeviceSettingsUnitIdSettings from ")) << agent.log();

  client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, plist::Dictionary{{"lowBatteryOsd", false}});
  EXPECT_EQ(client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF).getBool("lowBatteryOsd", true), false);

  // Both calls were refused. Where the one-way call's connection had gone before the agent
  // asked the bus for its user, each has a line of its own (a user the bus cannot tell, and
  // user 65534); where it was still there, both are user 65534's, and the second is counted
  // in the line the agent writes for that minute, at the latest as it ends.
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0);
  const std::string log = agent.log();
  int lines = 0;
  for (auto at = log.find("refused setDeviceSettingsUnitIdSettings from "); at != std::string::npos;
       at = log.find("refused setDeviceSettingsUnitIdSettings from ", at + 1))
    ++lines;
  const bool counted =
      log.find("refused 1 more calls of setDeviceSettingsUnitIdSettings from user 65534") != std::string::npos;
  EXPECT_TRUE(lines == 2 || (lines == 1 && counted)) << lines << " line(s), counted " << counted << "\n" << log;
}

// On a bus that admits other users, a process of another user calling once on each of many
// connections costs one refusal line: the agent counts refusals by user, not by connection.
TEST_F(AgentProcessTest, RefusalsOfManyConnectionsOfAnotherUserAreOneLine) {
  if (::geteuid() != 0) GTEST_SKIP() << "starting a process as a second user needs root";
  constexpr uid_t kOtherUid = 65534;  // nobody
  constexpr int kConnections = 400;
  session = std::make_unique<ipc::testing::PrivateBus>(ipc::testing::PrivateBus::Users::kEveryone);
  NotificationLog notes(session->address());
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(notes.waitFor(kNotificationDaemonLaunched)) << agent.log();
  std::string printed;
  EXPECT_EQ(runSettingsCaller({session->address(), "wait", "lowBatteryOsd", std::to_string(kConnections)}, kOtherUid,
                              &printed),
            3);
  EXPECT_EQ(printed, "org.freedesktop.DBus.Error.AccessDenied\n");
  // Every call was answered before the caller ended: the agent has refused them all.
  ipc::DaemonAccessClient client(session->address());
  EXPECT_EQ(client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF).getBool("lowBatteryOsd", true), true);
  const std::string log = agent.log();
  std::size_t lines = 0;
  for (auto at = log.find("refused setDeviceSettingsUnitIdSettings from "); at != std::string::npos;
       at = log.find("refused setDeviceSettingsUnitIdSettings from ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << log;
}

// The texts by which a caller could forge lines of the agent's log (kForgeries). Each
// reaches the log calls of the settings store and of the application through the settings
// interface; in the log every line then is one of the agent's own, and the caller's text
// stands escaped inside it (\xNN).
TEST_F(AgentProcessTest, CallerTextsNeverForgeALineOfTheLog) {
  // Each call, and the agent's own text of a line that logs the caller's text.
  using Call = std::function<void(ipc::DaemonAccessClient&, const std::string&, int)>;
  const auto text = [](ipc::DaemonAccessClient& client, const char* method, const std::string& value) {
    client.call(ipc::DaemonAccessClient::kInterface, method, [&](sdbus::Message& m) { m << value; }, {});
  };
  const struct {
    const char* line;
    Call call;
  } kCalls[] = {
      {"-- global setting ",  // a new key, then a changed value, and the notification of the change
       [](auto& client, const std::string& t, int) {
         client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, plist::Dictionary{{t, 1}, {"forgedValue", t}});
       }},
      {"    -- new value: ",
       [](auto& client, const std::string& t, int) {
         client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, plist::Dictionary{{"forgedValue", "b" + t}});
       }},
      {"posting notification: ",
       [](auto& client, const std::string& t, int) {
         client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, plist::Dictionary{{"forgedValue", "c" + t}});
       }},
      {"What : ",
       [](auto& client, const std::string& t, int) {
         client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, plist::Dictionary{{"forgedValue", "d" + t}});
       }},
      {"-- setting ",  // a device's setting: new, then changed inside, with the description of changes
       [](auto& client, const std::string& t, int round) {
         client.setDeviceSettingsUnitIdSettings(
             0x4082, 0, plist::Dictionary{{t, round}, {"buttons", plist::Dictionary{{"name", t}, {"round", round}}}});
       }},
      {"travex command: ",
       [](auto& client, const std::string& t, int) {
         client.setDeviceSettingsUnitIdSettings(0x4082, 0, plist::Dictionary{{"travexCommand", t}});
       }},
      {"to the existing settings.",
       [&](auto& client, const std::string& t, int) { text(client, "resetNotificationEntryForKey", t); }},
      {"retrieve plugin info for ",
       [&](auto& client, const std::string& t, int) { text(client, "getPluginInfoForPluginGuid", t); }},
      {"retrieve languages folder for plugin ",
       [&](auto& client, const std::string& t, int) { text(client, "languagesFolderForPluginGUID", t); }},
      {"Refusing to reload plugin ",  // and answered with an error
       [](auto& client, const std::string& t, int) {
         EXPECT_THROW(client.call(ipc::DaemonAccessClient::kInterface, "reloadPluginWithModelIdWithExecutablePath",
                                  [&](sdbus::Message& m) { m << t << std::uint32_t(0x4082) << ("/opt/plugins/" + t); },
                                  {}),
                      sdbus::Error);
       }},
      {"[SSO] getInfo request ", [&](auto& client, const std::string& t, int) { text(client, "SSOGetInfo", t); }},
  };

  NotificationLog notes(session->address());
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(notes.waitFor(kNotificationDaemonLaunched)) << agent.log();
  ipc::DaemonAccessClient client(session->address());
  for (const auto& forgery : kForgeries) {
    SCOPED_TRACE(forgery.name);
    const auto before = agent.completeLines().size();
    for (int round = 0; round < 2; ++round)
      for (const auto& call : kCalls) call.call(client, forgery.text, round);
    client.getDaemonVersion();  // the one-way calls before it are served
    std::istringstream lines(agent.completeLines().substr(before));
    std::vector<std::string> escapedLines;  // where the caller's text stands escaped
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(printableLine(line)) << line;
      EXPECT_TRUE(forgedTextOnlyAfterAnEscape(line)) << line;
      EXPECT_THAT(line, ::testing::MatchesRegex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9] CorvMgrDaemon \\[[^]]+\\] .*"));
      EXPECT_THAT(line, ::testing::Not(::testing::ContainsRegex("^[^[]*\\[[^]]+\\] *07:00:00")));
      if (line.find("\\x") != std::string::npos) escapedLines.push_back(line);
    }
    for (const auto& call : kCalls)
      EXPECT_TRUE(std::any_of(escapedLines.begin(), escapedLines.end(),
                              [&](const std::string& line) { return line.find(call.line) != std::string::npos; }))
          << "no line " << call.line << " with the caller's text";
  }
  // Lines of the agent's libraries, also those from its start (there is no Bluetooth
  // service on the test's system bus), are the agent's lines too: nothing else could
  // tell a forgery from them.
  std::istringstream whole(agent.completeLines());
  for (std::string line; std::getline(whole, line);)
    EXPECT_THAT(line, ::testing::MatchesRegex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9] CorvMgrDaemon \\[[^]]+\\] .*"));
}

// A simulated receiver served from a folder by its own process, as scripts/run starts it.
class SimulatedReceiverProcess {
 public:
  SimulatedReceiverProcess(const std::filesystem::path& folder, std::vector<std::string> devices) {
    std::vector<std::string> args{CORV_SIM_RECEIVER, "--dir", folder.string()};
    for (auto& d : devices) args.insert(args.end(), {"--device", d});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    corv::testing::spawnTied(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    for (auto until = std::chrono::steady_clock::now() + kGuard;
         std::chrono::steady_clock::now() < until && !std::filesystem::exists(folder / "receiver.sock");)
      std::this_thread::sleep_for(10ms);
  }
  ~SimulatedReceiverProcess() { stop(); }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// Every method the running agent serves that takes text, as the agent describes its own
// objects on the bus (so a method added later is covered too), called with texts that
// would forge lines of its log (kForgeries): in every string, variant, dictionary key and
// byte array, with numbers naming no device, the global settings, the simulated mouse and
// its model. No line of the log then starts with the forged line, none holds a control
// character, and each is one of the agent's own. The agent logs everything it can (its
// most verbose level).
TEST_F(AgentProcessTest, NoMethodTakingTextForgesALineOfTheLog) {
  const auto folder = home / "devices";
  std::filesystem::create_directories(folder);
  SimulatedReceiverProcess receiver(folder, {"0:0x4082:Sim Mouse"});
  NotificationLog notes(session->address());
  AgentProcess agent(home, session->address(), system->address(), "agent.log", folder.string(), 9);
  ASSERT_TRUE(notes.waitFor(kNotificationDaemonLaunched)) << agent.log();
  ipc::DaemonAccessClient client(session->address());
  std::vector<plist::Dictionary> devices;
  for (auto until = std::chrono::steady_clock::now() + kGuard;
       devices.empty() && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms))
    devices = client.getDeviceInfoList();
  ASSERT_EQ(devices.size(), 1u) << agent.log();
  const auto productId = std::uint32_t(devices[0].getInteger("productId"));
  const auto unitId = std::uint32_t(devices[0].getInteger("unitId"));

  // Every connection the agent holds on the bus, and what each serves.
  auto caller = sdbus::createSessionBusConnectionWithAddress(session->address());
  const auto methods = textMethodsOf(*caller, agent.pid());
  // The description covers the whole table of the agent's interface.
  for (const auto& row : DaemonAccessServer::methods()) {
    if (!ipc::testing::carriesText(row.inSignature)) continue;
    EXPECT_TRUE(std::any_of(methods.begin(), methods.end(), [&](const auto& found) {
      const auto& m = found.second;
      return m.interface == row.interface && m.name == row.name && m.inSignature == row.inSignature;
    })) << row.name << " is missing from the agent's description";
  }

  const auto before = agent.log().size();
  callWithEveryForgery(*caller, methods, {{0}, {0xFFFF}, {productId, unitId}, {0x4082, unitId}}, kGuard);
  client.getDaemonVersion();  // the work the calls began is done
  ASSERT_TRUE(agent.waitForLog("updateDeviceSettings for path 'a\\x0a" + kForgedLine)) << agent.log().substr(before);

  expectOnlyTheAgentsOwnLines(agent.completeLines());
}

TEST_F(AgentProcessTest, DeviceNotificationsOfTheSimulatedReceiversDeviceCarryTheirPayloads) {
  const auto folder = home / "devices";
  std::filesystem::create_directories(folder);
  SimulatedReceiverProcess receiver(folder, {"0:0x4082:Sim Mouse"});
  NotificationLog notes(session->address());
  AgentProcess agent(home, session->address(), system->address(), "agent.log", folder.string());
  ASSERT_TRUE(notes.waitFor(kNotificationDaemonLaunched)) << agent.log();

  auto ofType = [](std::int64_t type) {
    return [type](const ipc::Notification& n) {
      return n.name == kNotificationDeviceNotification && n.userInfo.getInteger("notificationType") == type &&
             n.userInfo.getInteger("productId") == 0x24082;
    };
  };
  auto arrival = notes.waitFor(ofType(1));
  ASSERT_TRUE(arrival) << agent.log();
  // The model id and unit id come from the device's firmware information.
  EXPECT_EQ(arrival->userInfo, (plist::Dictionary{{"notificationType", 1},
                                                 {"productId", 0x24082},
                                                 {"unitId", 0x5C408200},
                                                 {"extendedModelId", 0x2A},
                                                 {"data", plist::Dictionary{{"CONNECTION_STATE", 1}, {"BUS_TYPE", 2}}}}));
  ipc::DaemonAccessClient client(session->address());
  auto list = client.getDeviceInfoList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].getString("deviceName"), "Sim Mouse");
  EXPECT_EQ(list[0].getString("deviceAddress"), "sim:receiver:0");

  // The receiver goes away with its device: the settings window is told it was removed.
  receiver.stop();
  auto removal = notes.waitFor(ofType(2));
  ASSERT_TRUE(removal) << agent.log();
  EXPECT_EQ(removal->userInfo, (plist::Dictionary{{"notificationType", 2},
                                                 {"productId", 0x24082},
                                                 {"unitId", 0x5C408200},
                                                 {"extendedModelId", 0x2A},
                                                 {"velmoraSupport", false}}));
  EXPECT_TRUE(client.getDeviceInfoList().empty());
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

}  // namespace
}  // namespace agent::testing
