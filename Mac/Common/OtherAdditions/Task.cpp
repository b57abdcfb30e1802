/*
 * Starts a program through posix_spawn and follows it to its end. Output pipe, handed descriptors
 * and environment values are collected first and take effect in launch, which succeeds at most
 * once per task. Afterwards isRunning, waitUntilExit, the loop callback and the destructor may
 * each collect the exit status; whichever comes first stores it in status_, and the others check
 * that before waiting. The helpers at the end give a display text and the output available so far.
 */
#include "Mac/Common/OtherAdditions/Task.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "Mac/Common/FoundationAdditions/Utf8.h"
#include "Platform/desktop/ChildStart.h"

namespace corv {

Task::Task(std::string launchPath, std::vector<std::string> arguments)
    : launchPath_(std::move(launchPath)), arguments_(std::move(arguments)) {}

Task::~Task() {
  // The loop must stop watching the descriptor before it is closed.
  if (exitSource_) exitSource_->cancel();
  if (pidFd_ >= 0) ::close(pidFd_);
  if (outputFd_ >= 0) ::close(outputFd_);
  if (pid_ > 0 && !status_) {
    int waitStatus = 0;
    // Collects a program that has already ended; one still running is neither waited for nor
    // killed.
    if (waitpid(pid_, &waitStatus, WNOHANG) == pid_) reap(waitStatus);
  }
}

bool Task::launch(std::string* error) {
  auto fail = [&](const std::string& what, int code) {
    if (error) *error = what + ": " + std::strerror(code);
    return false;
  };
  // pid_ is set only on success, so a failed launch may be tried again but a started task may not.
  if (pid_ > 0) return fail("launch", EALREADY);
  if (launchPath_.empty()) return fail("launch", ENOENT);

  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (wantsOutputPipe_) {
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copy made by dup2 as
    // standard output does not inherit the flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return fail("pipe", errno);
    }
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  }
  for (const auto& [fd, childFd] : handedFds_) posix_spawn_file_actions_adddup2(&actions, fd, childFd);
  std::vector<char*> argv;
  // By convention the first argument is the program's own path, and the list must end with a null
  // pointer.
  argv.push_back(launchPath_.data());
  for (auto& argument : arguments_) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The caller's environment without the entries this task sets, then those.
  std::vector<std::string> entries;
  std::vector<char*> environment;
  if (!environmentValues_.empty()) {
    for (char** entry = environ; *entry; ++entry) {
      const std::string_view text(*entry);
      // The name must be followed directly by an equals sign, so setting PATH does not drop
      // PATHEXT.
      const bool replaced = std::any_of(environmentValues_.begin(), environmentValues_.end(), [&](const auto& value) {
        return text.size() > value.first.size() && text.starts_with(value.first) && text[value.first.size()] == '=';
      });
      if (!replaced) entries.emplace_back(text);
    }
    for (const auto& [name, value] : environmentValues_) entries.push_back(name + "=" + value);
    // Pointers are taken only once entries is complete, because adding to it could move the
    // strings.
    for (std::string& entry : entries) environment.push_back(entry.data());
    environment.push_back(nullptr);
  }

  pid_t pid = -1;
  int rc = desktop::startChild(
      pid, argv.data(), {.actions = &actions, .environment = environment.empty() ? nullptr : environment.data()});
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up the writing end, or the reader would never see the end of the output.
  if (pipeFds[1] >= 0) ::close(pipeFds[1]);
  if (rc != 0) {
    if (pipeFds[0] >= 0) ::close(pipeFds[0]);
    return fail("posix_spawn " + launchPath_, rc);
  }
  pid_ = pid;
  outputFd_ = pipeFds[0];
  return true;
}

// Turns the wait status into one number as shells do: exit code 3 stays 3, and death by signal 9
// gives 137.
void Task::reap(int waitStatus) {
  if (WIFEXITED(waitStatus))
    status_ = WEXITSTATUS(waitStatus);
  else if (WIFSIGNALED(waitStatus))
    status_ = 128 + WTERMSIG(waitStatus);
  else
    status_ = -1;
}

bool Task::isRunning() {
  if (pid_ <= 0 || status_) return false;
  int waitStatus = 0;
  // WNOHANG keeps this from blocking; when the program has ended, the status must be kept here
  // because the system hands it out only once.
  if (waitpid(pid_, &waitStatus, WNOHANG) == pid_) {
    reap(waitStatus);
    return false;
  }
  return true;
}

int Task::waitUntilExit() {
  if (pid_ <= 0) return -1;
  if (!status_) {
    int waitStatus = 0;
    pid_t got;
    // A signal may interrupt the wait, which is then simply repeated.
    do {
      got = waitpid(pid_, &waitStatus, 0);
    } while (got < 0 && errno == EINTR);
    if (got == pid_) reap(waitStatus);
    else status_ = -1;
  }
  return *status_;
}

void Task::watchTermination(runloop::RunLoop& loop, std::function<void(Task&)> handler) {
  if (pid_ <= 0) return;
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidFd_ < 0) {
    // Already reaped elsewhere: report at once, on the loop.
    loop.perform([this, handler] { handler(*this); });
    return;
  }
  // A pidfd becomes readable when its process ends, so the loop needs neither polling nor a
  // SIGCHLD handler.
  exitSource_ = loop.addFd(pidFd_, runloop::kReadable, [this, handler](unsigned) {
    if (exitSource_) exitSource_->cancel();
    exitSource_.reset();
    int waitStatus = 0;
    // An earlier isRunning or waitUntilExit may already have collected the status, which must then
    // be left as it is.
    if (!status_ && waitpid(pid_, &waitStatus, WNOHANG) == pid_) reap(waitStatus);
    ::close(pidFd_);
    pidFd_ = -1;
    // Called last, when the status is stored and the descriptor is closed, so the handler sees a
    // finished task.
    handler(*this);
  });
}

}  // namespace corv

namespace VoZAdditions {

// For display only: quotes inside an argument are not escaped, so the text cannot be reliably
// split back into arguments.
std::string command(const corv::Task& task) {
  std::string text;
  for (char c : task.launchPath()) {
    if (c == ' ') text += '\\';
    text += c;
  }
  for (const auto& argument : task.arguments()) {
    text += ' ';
    if (argument.find(' ') != std::string::npos)
      text += '"' + argument + '"';
    else
      text += argument;
  }
  return text;
}

std::optional<std::string> standardOutputAsString(const corv::Task& task) {
  int fd = task.standardOutputFd();
  if (fd < 0) return std::nullopt;
  std::string out;
  char buffer[4096];
  while (true) {
    pollfd p{fd, POLLIN, 0};
    // A zero timeout means only output already waiting is taken. After the writer has closed,
    // POLLHUP still lets the rest be read until read returns 0.
    if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) break;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  // The bytes have left the pipe by now, so a later call returns only newer output.
  if (!corv::utf8::isValid(out)) return std::nullopt;
  return out;
}

}  // namespace VoZAdditions
