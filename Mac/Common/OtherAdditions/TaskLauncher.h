#pragma once
// Starts commands, at most one at a time per command when asked: a command's key (its
// path and arguments) stays on the in-flight list from the start until the program has
// ended. Used on the main thread only; removals arrive through the main loop.

#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/Task.h"
#include "Platform/runloop/RunLoop.h"

namespace corv {

class TaskLauncher {
 public:
  explicit TaskLauncher(runloop::RunLoop& mainLoop) : mainLoop_(mainLoop) {}
  ~TaskLauncher();

  // Starts the program without waiting. With unique, nothing happens while the same
  // command is in flight. Returns the started task, or nullptr when nothing was started
  // (in flight, or the program could not start: its key is then not kept).
  std::shared_ptr<Task> launchTaskArgumentsUnique(const std::string& launchPath,
                                                  const std::vector<std::string>& arguments, bool unique);

  const std::vector<std::string>& inFlight() const { return inFlight_; }

  static std::string commandKey(const std::string& launchPath, const std::vector<std::string>& arguments);

 private:
  void finished(const std::shared_ptr<Task>& task, const std::string& key, bool unique);

  runloop::RunLoop& mainLoop_;
  std::vector<std::string> inFlight_;
  std::vector<std::shared_ptr<Task>> running_;
};

}  // namespace corv
