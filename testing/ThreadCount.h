#pragma once
// How many threads this process has, as the kernel lists them: for tests of threads that
// start only when needed.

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

}  // namespace corv::testing
