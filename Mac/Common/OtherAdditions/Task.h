#pragma once
// A program started with an argument vector through posix_spawn (never a shell).

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/runloop/RunLoop.h"

namespace corv {

class Task {
 public:
  Task(std::string launchPath, std::vector<std::string> arguments);
  ~Task();
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  const std::string& launchPath() const { return launchPath_; }
  const std::vector<std::string>& arguments() const { return arguments_; }

  // Before launch: the program's standard output goes to a pipe that this task reads.
  void setStandardOutputPipe(bool enabled) { wantsOutputPipe_ = enabled; }
  // Before launch: the program gets `fd` (the caller's, which it keeps) as its descriptor
  // `childFd` (above the standard three), and `name`=`value` in its environment beside
  // the caller's.
  void handDescriptor(int fd, int childFd) { handedFds_.push_back({fd, childFd}); }
  void setEnvironmentValue(std::string name, std::string value) {
    environmentValues_.push_back({std::move(name), std::move(value)});
  }

  // Starts the program without waiting. false (with the system's reason in error) when it
  // could not be started or was started before.
  bool launch(std::string* error = nullptr);

  pid_t processIdentifier() const { return pid_; }
  bool isRunning();
  // Blocks until the program ends; its exit status, 128 + signal when killed, -1 when
  // it never ran.
  int waitUntilExit();
  std::optional<int> terminationStatus() const { return status_; }

  // Calls handler on loop's thread once the program has ended (the program is reaped
  // there). Call from the loop's thread after launch.
  void watchTermination(runloop::RunLoop& loop, std::function<void(Task&)> handler);

  // The reading end of the standard-output pipe, -1 without one.
  int standardOutputFd() const { return outputFd_; }

 private:
  void reap(int waitStatus);

  std::string launchPath_;
  std::vector<std::string> arguments_;
  bool wantsOutputPipe_ = false;
  std::vector<std::pair<int, int>> handedFds_;
  std::vector<std::pair<std::string, std::string>> environmentValues_;
  pid_t pid_ = -1;
  int outputFd_ = -1;
  int pidFd_ = -1;
  std::optional<int> status_;
  runloop::SourceRef exitSource_;
};

}  // namespace corv

namespace VoZAdditions {

// A display text: the launch path with blanks written "\ ", then each argument after
// one blank, in double quotes when it contains a blank.
std::string command(const corv::Task& task);

// What the task's standard-output pipe holds right now, as UTF-8 text; nullopt without
// a pipe or for bytes that are no UTF-8.
std::optional<std::string> standardOutputAsString(const corv::Task& task);

}  // namespace VoZAdditions
