#pragma once
// How many threads this process has, as the kernel lists them: for tests of threads that
// start only when needed.

#include <dirent.h>

#include <fstream>
#include <string>

namespace corv::testing {

// -1 when the kernel does not say.
inline long threadsOfThisProcess() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stol(line.substr(8));
  return -1;
}

// The threads of this process that carry `name` (as the kernel keeps it: its first 15
// bytes).
inline long threadsNamed(const std::string& name) {
  long count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string threadName;
    std::getline(comm, threadName);
    count += threadName == name.substr(0, 15);
  }
  closedir(tasks);
  return count;
}

}  // namespace corv::testing
