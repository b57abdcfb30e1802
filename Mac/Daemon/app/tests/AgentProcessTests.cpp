// CorvMgrDaemon as a process on a private session bus, with python3-dbusmock's logind on a
// private system bus: single instance, the launch's announcements, session, sleep and power
// events, and SIGTERM running the termination sequence with the settings written.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/AgentNotifications.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/AsioRunLoop.h"

extern char** environ;

namespace agent::testing {
namespace {

using namespace std::chrono_literals;
// A safety net for a hung agent only; nothing here measures time.
constexpr auto kGuard = 30s;

// Every notification posted on the bus, in order.
class NotificationLog {
 public:
  explicit NotificationLog(const std::string& address) {
    ipc::DBusNotificationCenter::Options options;
    options.address = address;
    center_ = std::make_unique<ipc::DBusNotificationCenter>(options);
    thread_ = std::thread([this] { loop_.run(); });
    for (const char* name : {kNotificationDaemonLaunched, kNotificationDaemonStopped, kNotificationBrivelUninstall,
                             kNotificationDeviceNotification, kDarwinNotificationUpAndRunning})
      center_->addObserver(name, loop_, [this](const ipc::Notification& n) {
        std::lock_guard lock(mutex_);
        seen_.push_back(n);
        changed_.notify_all();
      });
  }
  ~NotificationLog() {
    center_.reset();
    loop_.stop();
    thread_.join();
  }
  bool waitFor(const std::string& name) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kGuard, [&] { return countLocked(name) > 0; });
  }
  size_t count(const std::string& name) {
    std::lock_guard lock(mutex_);
    return countLocked(name);
  }
  std::vector<ipc::Notification> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  size_t countLocked(const std::string& name) {
    size_t n = 0;
    for (const auto& s : seen_) n += s.name == name;
    return n;
  }
  std::unique_ptr<ipc::DBusNotificationCenter> center_;
  runloop::AsioRunLoop loop_{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ipc::Notification> seen_;
};

class AgentProcess {
 public:
  AgentProcess(const corv::testing::TempDir& home, const std::string& session, const std::string& system,
               const std::string& logName) {
    log_ = home / logName;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string entry(*e);
      for (const char* drop : {"HOME=", "DBUS_SESSION_BUS_ADDRESS=", "DBUS_SYSTEM_BUS_ADDRESS=", "XDG_SESSION_ID=",
                               "CORV_LOG_LEVEL="})
        if (entry.rfind(drop, 0) == 0) entry.clear();
      if (!entry.empty()) env.push_back(entry);
    }
    env.push_back("HOME=" + home.path().string());
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + session);
    env.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + system);
    env.push_back("XDG_SESSION_ID=c1");
    env.push_back("CORV_LOG_LEVEL=3");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {CORV_AGENT_BINARY, nullptr};
    posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char* const*>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
  }
  ~AgentProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  void signal(int number) { ::kill(pid_, number); }
  // The exit status, or -1 when it did not end within the guard.
  int wait() {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }
  std::string log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool waitForLog(const std::string& line) const {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      if (log().find(line) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

 private:
  std::filesystem::path log_;
  pid_t pid_ = -1;
};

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

TEST_F(AgentProcessTest, SigtermRunsTheTerminationInOrderAndWritesTheSettings) {
  NotificationLog notes(session->address());
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(notes.waitFor(kNotificationDaemonLaunched)) << agent.log();

  ipc::DaemonAccessClient client(session->address());
  auto global = client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
  global.set("lowBatteryOsd", false);
  client.setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, global);
  ASSERT_EQ(client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF).getBool("lowBatteryOsd", true), false);

  agent.signal(SIGTERM);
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
  EXPECT_EQ(stored->getBool("lowBatteryOsd", true), false);
}

}  // namespace
}  // namespace agent::testing
