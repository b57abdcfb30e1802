#pragma once
// Runs a program with arguments, an environment addition and a text on its standard
// input; collects its standard output and exit status.

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include "testing/TiedChild.h"

extern char** environ;

namespace uls::testing {

struct ChildResult {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;
};

class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      if (!env.count(entry.substr(0, entry.find('=')))) envStore.push_back(entry);
    }
    for (const auto& [k, v] : env) envStore.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (corv::testing::spawnTied(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~ChildProcess() {
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0 && !waited_) ::waitpid(pid_, nullptr, 0);
  }

  pid_t pid() const { return pid_; }

  // The next line of its output; none at its end, or when none came within `limit` (a
  // guard against a hung test, not a measure).
  std::optional<std::string> readLine(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (auto end = pending_.find('\n'); end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{output_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  // Writes all of `text` to its input.
  bool write(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = writeInput(text.data() + done, text.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // A write into its input; a child that ended or closed its input before reading it all
  // makes it fail with EPIPE, never kills the test with SIGPIPE (held back on this thread
  // for the write, and taken off it when the write raised it).
  ssize_t writeInput(const char* data, std::size_t size) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    ssize_t n = ::write(input_, data, size);
    if (n < 0 && errno == EPIPE) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
      }
      errno = EPIPE;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return n;
  }

  void closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }

  // Writes `text` to its input (reading its output meanwhile), closes the input when
  // asked, and waits for its end.
  ChildResult finish(const std::string& text, bool closeInput = true) {
    std::size_t written = 0;
    ChildResult result;
    bool inputOpen = input_ >= 0, outputOpen = true;
    while (outputOpen || (inputOpen && written < text.size())) {
      if (inputOpen && written == text.size() && closeInput) {
        ::close(input_);
        input_ = -1;
        inputOpen = false;
      }
      pollfd fds[2] = {{outputOpen ? output_ : -1, POLLIN, 0},
                       {inputOpen && written < text.size() ? input_ : -1, POLLOUT, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) {
        ssize_t n = writeInput(text.data() + written, text.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        else written = text.size();
      }
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[4096];
        ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n <= 0) outputOpen = false;
        else result.out.append(buffer, static_cast<std::size_t>(n));
      }
      if (!outputOpen && (!inputOpen || !closeInput) && written >= text.size()) break;
    }
    if (inputOpen && closeInput) {
      ::close(input_);
      input_ = -1;
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool waited_ = false;
  std::string pending_;
};

}  // namespace uls::testing
