#pragma once
// A private sway for tests: the headless back end (WLR_BACKENDS=headless, software
// rendering, no input devices) in a runtime folder of its own, and Wayland clients started
// in it (foot with a chosen application id). sway refuses to run as root, so under root it
// runs in a user namespace of its own as uid 1000 there, which is root outside: its
// sockets still belong to the test's user, as a user's compositor's belong to that user.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Common/tests/TempDir.h"
#include "Platform/desktop/SwayIpc.h"
#include "Platform/desktop/SwayTree.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace desktop::testing {

inline constexpr const char* kSway = "/usr/bin/sway";
inline constexpr const char* kFoot = "/usr/bin/foot";
inline constexpr const char* kUnshare = "/usr/bin/unshare";

// Waits until `condition` holds, at most a generous bound for a loaded machine.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound = corv::testing::patience()) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

class SpawnedProcess {
 public:
  static constexpr std::chrono::seconds kGraceToEnd{30};

  SpawnedProcess(std::vector<std::string> arguments, const std::vector<std::string>& environment,
                 const std::filesystem::path& log) {
    std::vector<char*> argv, envp;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    program_ = arguments.front();
    if (corv::testing::spawnTied(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // Asked to end; one that has not ended after a grace is killed: a compositor that hangs
  // in its own shutdown would otherwise hold the test to its time limit.
  ~SpawnedProcess() {
    if (!running()) return;
    ::kill(pid_, SIGTERM);
    const auto grace = std::chrono::duration_cast<std::chrono::milliseconds>(kGraceToEnd * corv::testing::slowdown());
    const auto end = std::chrono::steady_clock::now() + grace;
    while (running()) {
      if (std::chrono::steady_clock::now() > end) {
        std::fprintf(stderr, "%s (process %d) did not end within %.0f s of SIGTERM: killed\n", program_.c_str(),
                     static_cast<int>(pid_), std::chrono::duration<double>(grace).count());
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        reaped_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;
  pid_t pid() const { return pid_; }
  // True while the process has not ended; one found ended is reaped, and never signalled.
  bool running() const {
    if (pid_ <= 0 || reaped_) return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
    reaped_ = true;
    return false;
  }

 private:
  std::string program_;
  pid_t pid_ = -1;
  mutable bool reaped_ = false;
};

class HeadlessSway {
 public:
  // Empty when this machine can run one; else why not (for the test's skip).
  static std::string unavailable() {
    if (::access(kSway, X_OK) != 0) return "sway is not installed (scripts/install-deps installs it)";
    if (::access(kFoot, X_OK) != 0) return "foot is not installed (scripts/install-deps installs it)";
    if (::geteuid() == 0 && ::access(kUnshare, X_OK) != 0) return "unshare is missing: sway does not run as root";
    return {};
  }

  HeadlessSway() {
    if (dir_.path().empty()) return;
    runtime_ = dir_.path() / "runtime";
    std::filesystem::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    // Two outputs would make the workspaces' row per output ambiguous: one output.
    std::ofstream(dir_.path() / "config") << "output HEADLESS-1 resolution 640x480\n"
                                             "default_border none\n"
                                             "focus_follows_mouse no\n"
                                             "xwayland disable\n";
    std::vector<std::string> arguments;
    if (::geteuid() == 0) arguments = {kUnshare, "--user", "--map-user=1000", "--map-group=1000"};
    arguments.insert(arguments.end(), {kSway, "-c", (dir_.path() / "config").string()});
    sway_ = std::make_unique<SpawnedProcess>(
        arguments,
        std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + dir_.path().string(),
                                 "XDG_RUNTIME_DIR=" + runtime_.string(), "WLR_BACKENDS=headless",
                                 "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"},
        log());
    // Ready once it answers on its IPC socket (the file is there a moment before it listens)
    // and its Wayland display is there.
    waitFor([&] {
      if (!sway_->running()) return true;
      socket_ = findInRuntime("sway-ipc.");
      display_ = findInRuntime("wayland-");
      if (socket_.empty() || display_.empty()) return false;
      auto ipc = SwayIpc::connect(socket_);
      if (ipc && ipc->request(SwayIpc::kGetOutputs)) return true;
      socket_.clear();
      return false;
    });
    if (!sway_->running()) socket_.clear();
  }

  bool ready() const { return !socket_.empty() && !display_.empty(); }
  const std::string& socket() const { return socket_; }
  std::filesystem::path log() const { return dir_.path() / "sway.log"; }
  std::string logText() const {
    std::ifstream in(log());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The variables a client of this compositor needs.
  std::vector<std::string> clientEnvironment() const {
    return {"PATH=/usr/bin:/bin", "HOME=" + dir_.path().string(), "XDG_RUNTIME_DIR=" + runtime_.string(),
            "WAYLAND_DISPLAY=" + display_};
  }
  // A terminal window with that application id.
  std::unique_ptr<SpawnedProcess> openWindow(const std::string& appId) const {
    return std::make_unique<SpawnedProcess>(std::vector<std::string>{kFoot, "--app-id", appId}, clientEnvironment(),
                                            dir_.path() / ("client-" + appId + ".log"));
  }

 private:
  std::string findInRuntime(const std::string& prefix) const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runtime_, error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0 && name.find(".lock") == std::string::npos && entry.is_socket(error))
        return prefix == "wayland-" ? name : entry.path().string();
    }
    return {};
  }

  corv::testing::TempDir dir_;
  std::filesystem::path runtime_;
  std::unique_ptr<SpawnedProcess> sway_;
  std::string socket_;
  std::string display_;
};

// The application id of the focused window, as the compositor tells it.
inline std::string focusedAppId(SwayIpc& ipc) {
  auto tree = ipc.request(SwayIpc::kGetTree);
  auto window = tree ? sway::focusedWindow(*tree) : std::nullopt;
  return window ? window->applicationId : std::string();
}

// The index of the focused workspace in the compositor's list; -1 when none.
inline int focusedWorkspace(SwayIpc& ipc) {
  auto reply = ipc.request(SwayIpc::kGetWorkspaces);
  if (!reply) return -1;
  const auto list = sway::workspaces(*reply);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].focused) return int(i);
  return -1;
}

// Workspaces 1 and 2 with a window each (so 2 stays when the user goes back), 1 in front;
// the windows live as long as the returned processes.
inline std::vector<std::unique_ptr<SpawnedProcess>> twoWorkspaces(const HeadlessSway& sway, SwayIpc& ipc) {
  std::vector<std::unique_ptr<SpawnedProcess>> windows;
  const char* ids[] = {"first", "second"};
  for (int i = 0; i < 2; ++i) {
    if (!ipc.request(SwayIpc::kRunCommand, "workspace number " + std::to_string(i + 1))) return {};
    windows.push_back(sway.openWindow(ids[i]));
    if (!waitFor([&] { return focusedAppId(ipc) == ids[i]; })) return {};
  }
  if (!ipc.request(SwayIpc::kRunCommand, "workspace number 1") || focusedWorkspace(ipc) != 0) return {};
  return windows;
}

}  // namespace desktop::testing
