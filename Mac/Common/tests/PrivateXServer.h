#pragma once
// A private X server for tests: Xvfb on a display of its own, stopped with the object.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace corv::testing {

inline constexpr const char* kXvfb = "/usr/bin/Xvfb";

// Starts a program with an argument vector; killed and reaped by the destructor.
class Child {
 public:
  Child(const std::string& program, std::vector<std::string> arguments, int keepFd = -1) {
    std::vector<char*> argv;
    arguments.insert(arguments.begin(), program);
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (keepFd < 0) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Its own process group: a server is held with SIGSTOP (freeze).
    const corv::testing::OwnProcessGroup ownGroup;
    if (corv::testing::spawnTied(&pid_, program.c_str(), &actions, ownGroup.get(), argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// A private X server: Xvfb tells the display number it took through a pipe once it
// accepts clients. It never resets when its last client leaves (a reset refuses the next
// connections for a moment, and tests open one connection after another).
class PrivateXServer {
 public:
  // screen: width x height x depth of its one screen. display: the number to take (as a
  // server started again after one gone), or the first free one when negative.
  explicit PrivateXServer(const std::string& screen = "320x240x24", int display = -1) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    fcntl(fds[1], F_SETFD, 0);  // the server keeps the writing end
    std::vector<std::string> arguments{"-displayfd", std::to_string(fds[1]), "-screen", "0",
                                       screen,       "-nolisten",            "tcp",     "-noreset"};
    if (display >= 0) arguments.insert(arguments.begin(), ":" + std::to_string(display));
    server_ = std::make_unique<Child>(kXvfb, std::move(arguments), fds[1]);
    close(fds[1]);
    // The server writes its display's number once it listens (up to the run's ceiling).
    std::string number;
    const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{fds[0], POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
        corv::testing::reportGaveUp("Xvfb to write its display's number", "what it wrote: " + number);
        break;
      }
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  // A server on a display number far above the ones the first-free search of other tests'
  // servers reaches, so that once it is killed the test can start another on the same
  // number without one of theirs taking it meanwhile. Empty name when none could start.
  static std::unique_ptr<PrivateXServer> onDisplayOfItsOwn(const std::string& screen = "320x240x24") {
    constexpr unsigned kFirst = 20000, kNumbers = 19000, kTries = 20;
    std::unique_ptr<PrivateXServer> server;
    for (unsigned attempt = 0; attempt < kTries && (!server || server->name().empty()); ++attempt) {
      const unsigned number = kFirst + (static_cast<unsigned>(getpid()) * 7u + attempt * 131u) % kNumbers;
      server = std::make_unique<PrivateXServer>(screen, static_cast<int>(number));
    }
    return server;
  }

  const std::string& name() const { return name_; }
  // Ends the server at once, as a crash would.
  void kill() { server_.reset(); }
  // Holds the server still (it answers nothing until killed).
  void freeze() {
    if (server_ && server_->pid() > 0) ::kill(server_->pid(), SIGSTOP);
  }

 private:
  std::unique_ptr<Child> server_;
  std::string name_;
};

}  // namespace corv::testing
