#pragma once
// The updater's launcher: one program started once with an argument vector (never a
// shell, never a text split again), which the agent watches and the updater waits for.
// The agent keeps the object while the program runs; the program is reaped by the
// object (when it is watched, on the loop that watches it), so it never lingers as a
// zombie.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Mac/Common/OtherAdditions/Task.h"

namespace purvek {

// `text` without its leading and trailing characters found in `characters`.
std::string trim(std::string_view text, std::string_view characters);

// The arguments of a one-line argument text (a package's "arguments"): tokens end at a
// blank (for one that starts with a double quote, at the first blank after the next
// quote), are trimmed of blanks and tabs, lose one double quote at each end, and empty
// ones are dropped.
std::vector<std::string> splitArguments(const std::string& args);

class IProcess {
 public:
  virtual ~IProcess() = default;
  virtual bool createProcess() = 0;
  virtual bool waitForTermination() = 0;
  virtual int getTerminationStatus() const = 0;
  virtual void setApplicationPath(const std::string& path) = 0;
  virtual void setArguments(std::vector<std::string> arguments) = 0;
};

class Process : public IProcess {
 public:
  Process() = default;
  ~Process() override;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The program's path, taken as it is.
  void setApplicationPath(const std::string& path) override { applicationPath_ = path; }
  // Each element reaches the program as one argument.
  void setArguments(std::vector<std::string> arguments) override { arguments_ = std::move(arguments); }

  // Before createProcess: the program is handed the updater's end of a result channel
  // (UpdaterResults.h); resultFd() is this side's end once it runs.
  void openResultChannel() { wantsResultChannel_ = true; }
  // The end the program's results arrive at; -1 without a channel.
  int resultFd() const { return resultFd_; }

  // Starts the program without waiting. false (logged) when it was started before, when
  // no file is at the path or when the system refuses to start it.
  bool createProcess() override;
  // Blocks until the program ends; true when it exited with 0.
  bool waitForTermination() override;
  // The exit status after waitForTermination (128 + signal when killed); 0 before.
  int getTerminationStatus() const override { return terminationStatus_; }

  const std::string& applicationPath() const { return applicationPath_; }
  const std::vector<std::string>& arguments() const { return arguments_; }
  // The started program's id; -1 before a start.
  pid_t processIdentifier() const { return task_ ? task_->processIdentifier() : -1; }
  // Started and not yet ended.
  bool isRunning() { return task_ && task_->isRunning(); }
  // Calls `ended` on loop's thread once the program has ended; call after createProcess.
  void watchTermination(runloop::RunLoop& loop, std::function<void(Process&)> ended);
  // Calls `ended` on loop's thread once the program has ended, leaving it unreaped (its id
  // stays its own) until reap(); call after createProcess.
  void watchExit(runloop::RunLoop& loop, std::function<void(Process&)> ended);
  // Collects an ended program's status; false while it runs.
  bool reap();

 private:
  std::string applicationPath_;
  std::vector<std::string> arguments_;
  int terminationStatus_ = 0;
  std::unique_ptr<corv::Task> task_;
  int exitFd_ = -1;
  bool wantsResultChannel_ = false;
  int resultFd_ = -1;
  runloop::SourceRef exitSource_;
};

}  // namespace purvek
