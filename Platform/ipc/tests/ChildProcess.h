#pragma once
// Starts a helper program of the cross-process tests, as another user when asked (the test
// then runs as root). Fork and exec only: the test process has threads, so nothing but
// async-signal-safe calls run in the child before exec.

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>
#include "testing/TiedChild.h"

extern char** environ;

namespace ipc::testing {

// `argv[0]` is the program's path. `input` and `output` (when >= 0) become its standard
// input and output. Returns the child's pid, or -1 when it could not be started; a child
// that cannot become `uid` ends with status 126, one that cannot be run with 127.
inline pid_t startChildProcess(std::vector<std::string> args, std::optional<uid_t> uid = std::nullopt,
                               int input = -1, int output = -1) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t starter = ::getpid();
  const pid_t pid = corv::testing::forkTied();
  if (pid == 0) {
    if (input >= 0) ::dup2(input, STDIN_FILENO);
    if (output >= 0) ::dup2(output, STDOUT_FILENO);
    if (uid && (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(*uid)) != 0 || ::setuid(*uid) != 0)) ::_exit(126);
    // A change of user undoes the tie.
    if (uid && !corv::testing::tieToStarter(starter)) ::_exit(1);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  return pid;
}

}  // namespace ipc::testing
