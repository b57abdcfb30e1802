#pragma once
// CorvMgrDaemon as a process for tests and benchmarks: started with its own HOME, session
// and system bus and a log file, and the notifications it posts, as seen on the bus. An
// agent found ended by a signal the test did not send it (a crash) fails the running test.

#include <fcntl.h>
#include <sdbus-c++/sdbus-c++.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "testing/Patience.h"
#include "testing/SentSignals.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace agent::testing {

using namespace std::chrono_literals;
// A safety net for a hung agent only (testing/Patience.h); nothing here measures time.
const std::chrono::milliseconds kGuard = corv::testing::patience();

// Every notification posted on the bus, in order.
class NotificationLog {
 public:
  // Records the agent's announcements and the notifications named in `more`.
  explicit NotificationLog(const std::string& address, std::vector<std::string> more = {}) {
    ipc::DBusNotificationCenter::Options options;
    options.address = address;
    center_ = std::make_unique<ipc::DBusNotificationCenter>(options);
    thread_ = std::thread([this] { loop_.run(); });
    for (const char* name : {kNotificationDaemonLaunched, kNotificationDaemonStopped, kNotificationBrivelUninstall,
                             kNotificationDeviceNotification, kDarwinNotificationUpAndRunning})
      more.emplace_back(name);
    for (const std::string& name : more)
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
    if (changed_.wait_for(lock, kGuard, [&] { return countLocked(name) > 0; })) return true;
    corv::testing::reportGaveUp("the notification " + name, namesLocked());
    return false;
  }
  // The first notification that `match` accepts, waiting for it (bounded).
  std::optional<ipc::Notification> waitFor(const std::function<bool(const ipc::Notification&)>& match) {
    std::unique_lock lock(mutex_);
    std::optional<ipc::Notification> found;
    changed_.wait_for(lock, kGuard, [&] {
      for (const auto& n : seen_)
        if (match(n)) {
          found = n;
          return true;
        }
      return false;
    });
    if (!found) corv::testing::reportGaveUp("a notification the test looks for", namesLocked());
    return found;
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
  // The names of the notifications seen, one a line.
  std::string namesLocked() const {
    std::string names;
    for (const auto& n : seen_) names += n.name + "\n";
    return names.empty() ? "no notification" : names;
  }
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

// The devices an agent process gets: those of the kernel's hidraw nodes, not a folder's.
inline const std::string kKernelDevices = "<kernel>";

class AgentProcess {
 public:
  // The log level the agent runs with when nobody sets one.
  static constexpr int kDefaultLogLevel = -1;

  // `logLevel`: the agent's CORV_LOG_LEVEL (its details by default), or kDefaultLogLevel.
  // `launcher`: a command the agent is started through, its path then coming last (one that
  // gives it a mount namespace of its own, say); none by default. `arguments`: the agent's
  // command line after its path.
  AgentProcess(const corv::testing::TempDir& home, const std::string& session, const std::string& system,
               const std::string& logName, const std::string& simulatedDevices = {}, int logLevel = 3,
               std::vector<std::string> launcher = {}, const std::vector<std::string>& arguments = {}) {
    log_ = home / logName;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string entry(*e);
      for (const char* drop : {"HOME=", "DBUS_SESSION_BUS_ADDRESS=", "DBUS_SYSTEM_BUS_ADDRESS=", "XDG_SESSION_ID=",
                               "CORV_LOG_LEVEL=", "CORV_SIM_HID_DIR="})
        if (entry.rfind(drop, 0) == 0) entry.clear();
      if (!entry.empty()) env.push_back(entry);
    }
    env.push_back("HOME=" + home.path().string());
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + session);
    env.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + system);
    env.push_back("XDG_SESSION_ID=c1");
    if (logLevel != kDefaultLogLevel) env.push_back("CORV_LOG_LEVEL=" + std::to_string(logLevel));
    // Devices only from the given folder (none when empty: the folder has nothing in it), or
    // from the kernel.
    if (simulatedDevices != kKernelDevices)
      env.push_back("CORV_SIM_HID_DIR=" +
                    (simulatedDevices.empty() ? (home / "no-devices").string() : simulatedDevices));
    std::filesystem::create_directories(home / "no-devices");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    launcher.emplace_back(CORV_AGENT_BINARY);
    launcher.insert(launcher.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : launcher) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The agent leads a process group of its own: tests hold it with SIGSTOP.
    const corv::testing::OwnProcessGroup ownGroup;
    corv::testing::spawnTied(&pid_, argv[0], &actions, ownGroup.get(), argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
  }
  // Kills the agent where it still runs; one that ended by another signal than this
  // SIGKILL, and not one the test sent, fails the test.
  ~AgentProcess() { signals_.killAndCheck(pid_); }
  AgentProcess(const AgentProcess&) = delete;
  AgentProcess& operator=(const AgentProcess&) = delete;
  // Sends the signal; the agent may end by it.
  void signal(int number) { signals_.send(pid_, number); }
  pid_t pid() const { return pid_; }
  // Whether the agent still runs; one found ended is reaped (and checked as wait() does).
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    signals_.expectNoOther(pid_, status);
    pid_ = -1;
    return false;
  }
  // The exit status, or -1 when it did not end within the guard.
  int wait() {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        signals_.expectNoOther(pid_, status);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    corv::testing::reportGaveUp("the agent (process " + std::to_string(pid_) + ") to end",
                                "the end of its log:\n" + corv::testing::tailOf(log()));
    return -1;
  }
  std::string log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The log up to its last line's end: a line the agent is writing while the test reads is
  // left for the next read, so a check of every line never sees half of one.
  std::string completeLines() const {
    std::string text = log();
    const auto end = text.rfind('\n');
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
  }
  bool waitForLog(const std::string& line) const {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      if (log().find(line) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    corv::testing::reportGaveUp("the agent's log line \"" + line + "\"",
                                "the end of its log:\n" + corv::testing::tailOf(log()));
    return false;
  }

 private:
  std::filesystem::path log_;
  pid_t pid_ = -1;
  corv::testing::SentSignals signals_{"the agent", [this] { return log(); }};
};

// The buses an agent process runs on: a private session bus, and a private system bus with
// dbusmock's logind holding one active session of this user. Check
// DbusMockTemplate::unavailableReason() first.
struct AgentBuses {
  ipc::testing::PrivateBus session;
  ipc::testing::PrivateBus system;
  ipc::testing::DbusMockTemplate logind{system.address(), "logind"};
  std::string sessionPath;

  // `sessionUsers`: who may reach the session bus (kEveryone: its socket lies in a folder
  // other users may enter, as dbus-launch's in /tmp do). `seatUser`: whose session logind
  // holds; the agent of another user than the test's reaches both buses.
  explicit AgentBuses(ipc::testing::PrivateBus::Users sessionUsers = ipc::testing::PrivateBus::Users::kOwnerOnly,
                      uid_t seatUser = ::getuid())
      : session(seatUser != ::getuid() ? ipc::testing::PrivateBus::Users::kEveryone : sessionUsers),
        system(seatUser != ::getuid() ? ipc::testing::PrivateBus::Users::kEveryone
                                      : ipc::testing::PrivateBus::Users::kOwnerOnly) {
    if (!logind.waitForName("org.freedesktop.login1")) throw std::runtime_error("dbusmock's logind did not start");
    auto manager = sdbus::createProxy(logind.connection(), "org.freedesktop.login1", "/org/freedesktop/login1");
    manager->callMethod("AddSession")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments("c1", "seat0", std::uint32_t(seatUser), "tester", true)
        .storeResultsTo(sessionPath);
  }
};

}  // namespace agent::testing
