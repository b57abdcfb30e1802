#pragma once
// A program the test starts (never through a shell) with pipes on its standard input and
// output: its output lines are collected on a thread of their own while the test's thread
// steps the agent's main loop, and a line written to it resumes a client that waits.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace plugin_test {

class ClientProcess {
 public:
  explicit ClientProcess(const std::vector<std::string>& argv) {
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    if (corv::testing::spawnpTied(&pid_, arguments[0], &actions, nullptr, arguments.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    input_ = input[1];
    reader_ = std::thread([this, fd = output[0]] { Read(fd); });
  }
  ~ClientProcess() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0 && !WaitForEnd(corv::testing::patience())) ::kill(pid_, SIGKILL);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    if (reader_.joinable()) reader_.join();
  }
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // Resumes a client that waits for a line.
  void Continue() {
    if (input_ >= 0) [[maybe_unused]] ssize_t written = ::write(input_, "\n", 1);
  }
  // Writes one line (a line feed added) to the program's standard input.
  void Send(const std::string& line) {
    const std::string text = line + "\n";
    for (std::size_t done = 0; input_ >= 0 && done < text.size();) {
      const ssize_t written = ::write(input_, text.data() + done, text.size() - done);
      if (written <= 0) break;
      done += static_cast<std::size_t>(written);
    }
  }
  // Waits (without stepping any loop) until `count` lines equal `line`.
  bool WaitForCount(const std::string& line, std::size_t count, std::chrono::milliseconds guard = corv::testing::patience()) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, guard, [&] {
      return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line)) >= count || ended_;
    }) && static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line)) >= count;
  }
  // Waits (without stepping any loop) until `count` lines start with the prefix.
  bool WaitForLines(const std::string& prefix, std::size_t count, std::chrono::milliseconds guard = corv::testing::patience()) {
    const auto starting = [&] {
      return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
        return line.rfind(prefix, 0) == 0;
      }));
    };
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, guard, [&] { return starting() >= count || ended_; }) && starting() >= count;
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::size_t Count(const std::string& line) const {
    std::size_t count = 0;
    for (const std::string& each : Lines()) count += each == line;
    return count;
  }
  // The lines starting with the prefix, the prefix cut off.
  std::vector<std::string> After(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : Lines())
      if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    return found;
  }
  bool Ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
  }
  // Waits (without stepping any loop) until the output ended.
  bool WaitForEnd(std::chrono::milliseconds guard) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, guard, [this] { return ended_; });
  }

 private:
  void Read(int fd) {
    FILE* stream = ::fdopen(fd, "r");
    char buffer[8192];
    while (stream && std::fgets(buffer, sizeof buffer, stream) != nullptr) {
      std::string line(buffer);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
      changed_.notify_all();
    }
    if (stream) std::fclose(stream);
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }

  pid_t pid_ = -1;
  int input_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool ended_ = false;
};

}  // namespace plugin_test
