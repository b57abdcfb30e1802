/*
 * Starts tasks and keeps them alive until their programs end. running_ owns each started task, and
 * inFlight_ holds the command keys of unique launches, so a second unique launch of the same
 * command is refused while the first runs. The end of a program, reported on the main loop, clears
 * both entries.
 */
#include "Mac/Common/OtherAdditions/TaskLauncher.h"

#include <algorithm>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace corv {

TaskLauncher::~TaskLauncher() = default;

// Quoting each argument separates most lists that would otherwise join alike: one argument "a b"
// differs from the two "a", "b".
std::string TaskLauncher::commandKey(const std::string& launchPath, const std::vector<std::string>& arguments) {
  std::string key = launchPath + " (";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i) key += ", ";
    key += '"' + arguments[i] + '"';
  }
  return key + ")";
}

std::shared_ptr<Task> TaskLauncher::launchTaskArgumentsUnique(const std::string& launchPath,
                                                              const std::vector<std::string>& arguments, bool unique) {
  const std::string key = commandKey(launchPath, arguments);
  // Only unique launches are recorded, so a command started without the flag does not block a
  // unique one.
  if (unique && std::find(inFlight_.begin(), inFlight_.end(), key) != inFlight_.end()) return nullptr;

  auto task = std::make_shared<Task>(launchPath, arguments);
  std::string error;
  if (!task->launch(&error)) {
    trace("Untagged", 1, "launchTask failed: %s", error.c_str());
    return nullptr;
  }
  if (unique) inFlight_.push_back(key);
  running_.push_back(task);
  // The handler holds the task weakly, so a task does not keep itself alive through its own
  // callback.
  task->watchTermination(mainLoop_, [this, weak = std::weak_ptr<Task>(task), key, unique](Task&) {
    if (auto strong = weak.lock()) finished(strong, key, unique);
  });
  return task;
}

void TaskLauncher::finished(const std::shared_ptr<Task>& task, const std::string& key, bool unique) {
  if (unique) {
    // Removing the key allows the command to be launched again from here on.
    auto it = std::find(inFlight_.begin(), inFlight_.end(), key);
    if (it != inFlight_.end()) inFlight_.erase(it);
  }
  // Dropped later on the loop: the task is still inside its own callback here.
  mainLoop_.perform([this, task] { running_.erase(std::remove(running_.begin(), running_.end(), task), running_.end()); });
}

}  // namespace corv
