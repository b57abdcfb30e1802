/*
 * Launches a program as a child task, keeps it in running_ until it ends, and then reports its
 * exit status from the loop.
 */
#include "Mac/SetupCommon/PackageManager.h"

#include <algorithm>

#include "Mac/Common/OtherAdditions/Task.h"

namespace setup {

SpawnedPackageManager::~SpawnedPackageManager() = default;

bool SpawnedPackageManager::start(const std::vector<std::string>& argv, Completion completion) {
  if (argv.empty()) return false;
  auto task = std::make_shared<corv::Task>(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()));
  if (!task->launch()) return false;
  running_.push_back(task);
  // The callbacks hold a bare `this`, so the manager must outlive the programs it started.
  loop_.perform([this, task, completion = std::move(completion)] {
    task->watchTermination(loop_, [this, task, completion](corv::Task& ended) {
      const int status = ended.terminationStatus().value_or(-1);
      // A task that ended without a status reports -1.
      std::erase(running_, task);
      completion(status);
    });
  });
  return true;
}

}  // namespace setup
