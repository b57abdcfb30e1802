/*
 * Splits argv into program and arguments for a Task and blocks on it; an empty list counts as a
 * failed start.
 */
#include "Mac/Uninstaller/UninstallerSeams.h"

#include "Mac/Common/OtherAdditions/Task.h"

namespace setup {

int SpawningCommandRunner::run(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  corv::Task task(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()));
  if (!task.launch()) return -1;
  return task.waitUntilExit();
}

}  // namespace setup
