#pragma once
// The one way the suite starts a program: posix_spawn with an argument vector (never a
// shell), the child holding its signals as a program started afresh does. The agent
// blocks its termination signals on every thread, to read them from a descriptor, and
// ignores SIGPIPE; a child would inherit both (a new program keeps its parent's mask and
// every disposition but a handler), so a session's end would not end it and a script
// writing into a closed pipe would go on after "Broken pipe". The child starts with no
// signal blocked and every signal at its default action.

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

extern char** environ;

namespace desktop {

struct ChildStart {
  // The child's descriptors as the caller arranges them; null: the caller's that are not
  // close-on-exec.
  const posix_spawn_file_actions_t* actions = nullptr;
  // The child's environment; null: the caller's.
  char* const* environment = nullptr;
  // A name without a slash is looked for on PATH (as execvp does).
  bool searchPath = false;
  // The child leads a process group of its own, so that it outlives a signal to ours.
  bool ownProcessGroup = false;
};

// Starts `argv[0]` with `argv` (null-terminated). 0, with the child's id in `pid`, or the
// system's error number.
inline int startChild(pid_t& pid, char* const argv[], const ChildStart& start = {}) {
  posix_spawnattr_t attributes;
  if (const int error = posix_spawnattr_init(&attributes); error != 0) return error;
  sigset_t none, every;
  sigemptyset(&none);
  sigfillset(&every);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &every);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (start.ownProcessGroup) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  posix_spawnattr_setflags(&attributes, flags);
  char* const* environment = start.environment ? start.environment : environ;
  const int error = start.searchPath ? posix_spawnp(&pid, argv[0], start.actions, &attributes, argv, environment)
                                     : posix_spawn(&pid, argv[0], start.actions, &attributes, argv, environment);
  posix_spawnattr_destroy(&attributes);
  return error;
}

}  // namespace desktop
