#include "testing/TiedChild.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

int spawnThroughTiedExec(pid_t* pid, const std::string& program, const posix_spawn_file_actions_t* actions,
                         const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  std::string starter = std::to_string(::getpid());
  std::string path = program;
  std::vector<char*> arguments{const_cast<char*>(kTiedExec), starter.data(), path.data()};
  for (char* const* argument = argv; argument && *argument; ++argument) arguments.push_back(*argument);
  arguments.push_back(nullptr);
  return ::posix_spawn(pid, kTiedExec, actions, attributes, arguments.data(), envp);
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
