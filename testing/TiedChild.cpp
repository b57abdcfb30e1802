#include "testing/TiedChild.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "testing/Patience.h"

namespace corv::testing {

namespace {

// posix_spawn has no place for the tie: a small program of the build's own (TiedExec.cpp)
// is started in the program's place, ties itself and runs the program.
constexpr const char* kTiedExec = CORV_TIED_EXEC;

// 0 when `path` is a program the caller may run, else the error exec would give.
int runnable(const char* path) {
  struct stat status;
  if (::stat(path, &status) != 0) return errno;
  if (!S_ISREG(status.st_mode) || ::access(path, X_OK) != 0) return EACCES;
  return 0;
}

// posix_spawn returns once the stand-in runs, where its callers expect the program itself
// to run (a test reads the child's executable, or has something else name the child by it,
// at once): waits until the child's executable is the program, or is neither the stand-in
// nor this process's own (the child ended, or runs what the program's file runs: a
// script's interpreter). This process's own executable is the child's for a moment after
// posix_spawn has returned: the kernel lets a vfork parent go before it has switched the
// child to its new program. The stand-in only ties itself before it runs the program, so
// the wait is short however busy the machine is; at the run's patience it gives up and
// says so.
void waitPastTheStandIn(pid_t pid, const std::string& program) {
  struct stat standIn, own, programFile;
  if (::stat(kTiedExec, &standIn) != 0) return;
  const bool knowOwn = ::stat("/proc/self/exe", &own) == 0;
  const bool knowProgram = ::stat(program.c_str(), &programFile) == 0;
  const auto same = [](const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  };
  const std::string executable = "/proc/" + std::to_string(pid) + "/exe";
  pollUntil(
      [&] {
        struct stat now;
        if (::stat(executable.c_str(), &now) != 0) return true;
        if (knowProgram && same(now, programFile)) return true;
        return !same(now, standIn) && !(knowOwn && same(now, own));
      },
      "process " + std::to_string(pid) + " to run " + program + " in place of " + kTiedExec, nullptr,
      std::chrono::milliseconds(1));
}

int spawnThroughTiedExec(pid_t* pid, const std::string& program, const posix_spawn_file_actions_t* actions,
                         const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  std::string starter = std::to_string(::getpid());
  std::string path = program;
  std::vector<char*> arguments{const_cast<char*>(kTiedExec), starter.data(), path.data()};
  for (char* const* argument = argv; argument && *argument; ++argument) arguments.push_back(*argument);
  arguments.push_back(nullptr);
  pid_t started = -1;
  const int result = ::posix_spawn(&started, kTiedExec, actions, attributes, arguments.data(), envp);
  if (result == 0) waitPastTheStandIn(started, program);
  if (pid != nullptr) *pid = started;
  return result;
}

}  // namespace

int spawnTied(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
              const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  if (const int error = runnable(path)) return error;
  return spawnThroughTiedExec(pid, path, actions, attributes, argv, envp);
}

int spawnpTied(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
               const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  if (std::strchr(file, '/')) return spawnTied(pid, file, actions, attributes, argv, envp);
  if (!*file) return ENOENT;
  const char* variable = std::getenv("PATH");
  const std::string_view folders = variable ? variable : "/bin:/usr/bin";
  int error = ENOENT;
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string_view::npos) end = folders.size();
    const std::string_view folder = folders.substr(start, end - start);
    // An empty entry is the current folder.
    const std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + file;
    const int found = runnable(candidate.c_str());
    if (found == 0) return spawnThroughTiedExec(pid, candidate, actions, attributes, argv, envp);
    if (found == EACCES) error = EACCES;
    start = end + 1;
  }
  return error;
}

}  // namespace corv::testing
