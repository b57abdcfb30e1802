#pragma once
// The pieces of the window's process tests that start programs of the desktop: a program
// with an environment of the test's and its output in a file, the window's log settings,
// a file's text, and a bounded poll.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace prefpane::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Polls (every 50 ms, within the agent tests' guard) until the condition holds.
template <class Condition>
bool waitFor(Condition condition) {
  for (auto until = std::chrono::steady_clock::now() + agent::testing::kGuard; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(50ms))
    if (condition()) return true;
  return false;
}

// A program with an argument vector and the environment given; output to a file. Killed and
// reaped unless it ended.
class DesktopProcess {
 public:
  DesktopProcess(std::vector<std::string> argv, const std::vector<std::string>& settings, const fs::path& output) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      const bool set = std::any_of(settings.begin(), settings.end(), [&](const std::string& s) {
        return entry.rfind(s.substr(0, s.find('=') + 1), 0) == 0;
      });
      if (!set) env.push_back(entry);
    }
    env.insert(env.end(), settings.begin(), settings.end());
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (corv::testing::spawnTied(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~DesktopProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  DesktopProcess(const DesktopProcess&) = delete;
  DesktopProcess& operator=(const DesktopProcess&) = delete;
  pid_t pid() const { return pid_; }
  // Whether it started and has not ended yet (an ended one is reaped, its status kept).
  bool running() const {
    reap();
    return pid_ > 0;
  }
  // Its exit status once it ended (within the guard), else -1; 128 + the signal's number
  // when a signal ended it.
  int waitForExit() {
    if (!waitFor([&] { return !running(); })) return -1;
    return status_.value_or(-1);
  }
  // How it ended, for a failure's message: its exit status or the signal; "" while it runs.
  std::string howItEnded() const {
    if (running() || !status_) return {};
    if (*status_ < 128) return "it exited with status " + std::to_string(*status_);
    const int number = *status_ - 128;
    const char* name = ::sigabbrev_np(number);
    return "a signal ended it: SIG" + std::string(name ? name : std::to_string(number).c_str()) +
           (dumpedCore_ ? " (core dumped)" : "");
  }

 private:
  void reap() const {
    int raw = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &raw, WNOHANG) != pid_) return;
    pid_ = -1;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    dumpedCore_ = WIFSIGNALED(raw) && WCOREDUMP(raw);
  }

  mutable pid_t pid_ = -1;
  mutable std::optional<int> status_;
  mutable bool dumpedCore_ = false;
};

// The window's debug lines on its standard output, by the log settings in `home`.
inline void writeWindowLogSettings(const fs::path& home) {
  const fs::path folder = home / ".config/corvane";
  fs::create_directories(folder);
  fs::permissions(home / ".config", fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  std::ofstream(folder / "com.corvane.xlog.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>com.corvane.prefpane.logging</key><true/>"
         "<key>com.corvane.prefpane.loggingLevel</key><integer>3</integer>"
         "<key>com.corvane.prefpane.loggingOutput</key><integer>1</integer>"
         "</dict></plist>\n";
  fs::permissions(folder / "com.corvane.xlog.plist", fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace);
}

}  // namespace prefpane::testing
