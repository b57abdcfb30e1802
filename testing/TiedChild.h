#pragma once
// Children that end with the test that started them. A test process that dies abruptly (a
// sanitizer's abort, a crash, an exception out of a test) runs no destructor: the programs
// it started (X servers, buses, the agent, the window) would live on, and those holding its
// output would keep the test runner waiting for them until its time limit. Every child a
// test starts is started through these: the kernel kills it (SIGKILL) as soon as the thread
// that started it ends, and so with the test process at the latest.
//
// The kill follows the starting thread, not the process: start children from the test's
// main thread or from a thread that outlives them. A child that changes its user or group
// loses the tie (the kernel clears it): it ties itself again after the change.

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace corv::testing {

// For a child between fork and exec (async-signal-safe): the child is killed when the
// thread of `starter` that made it ends. False when `starter` has ended already (the child
// was handed to another parent before it was tied): the child then ends itself.
inline bool tieToStarter(pid_t starter) noexcept {
  return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == starter;
}

// fork(), the child tied to the caller; a child whose starter ended before it was tied
// ends at once.
inline pid_t forkTied() {
  const pid_t starter = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0 && !tieToStarter(starter)) ::_exit(1);
  return pid;
}

// posix_spawn() and posix_spawnp() with their arguments and results, the program tied to
// the caller and running on return. A program that cannot be run is reported as they report
// it (ENOENT, EACCES), found the way posix_spawnp finds it (the caller's PATH).
int spawnTied(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
              const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]);
int spawnpTied(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
               const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]);

}  // namespace corv::testing
