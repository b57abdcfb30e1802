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

// Spawn attributes that start the child leading a process group of its own, for a child a
// test holds with SIGSTOP. In the test's group it would share the job control of whatever
// runs the test: when the last member of that group whose parent sits in another group of
// the session ends (the shell that started the runner, say), the kernel hangs up the
// group's stopped members (SIGHUP, then SIGCONT), and a held child dies of it or, like an
// X server, resets. Its own group is tied to the session by its parent, the test, so it is
// never orphaned while the test runs.
class OwnProcessGroup {
 public:
  OwnProcessGroup() {
    posix_spawnattr_init(&attributes_);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes_, 0);
  }
  ~OwnProcessGroup() { posix_spawnattr_destroy(&attributes_); }
  OwnProcessGroup(const OwnProcessGroup&) = delete;
  OwnProcessGroup& operator=(const OwnProcessGroup&) = delete;

  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace corv::testing
