// corv-tied-exec STARTER PROGRAM ARGV0 [ARGUMENTS...]: runs PROGRAM (a path) with the
// argument vector from ARGV0 on, tied to the thread of process STARTER that started it
// (killed when that thread ends). Started by spawnTied (TiedChild.h) in the program's
// place; a starter that ended before the tie was made ends it without running anything.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "testing/TiedChild.h"

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: corv-tied-exec STARTER PROGRAM ARGV0 [ARGUMENTS...]\n");
    return 2;
  }
  char* end = nullptr;
  const long starter = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || starter <= 0) {
    std::fprintf(stderr, "corv-tied-exec: no starter's process id: %s\n", argv[1]);
    return 2;
  }
  if (!corv::testing::tieToStarter(static_cast<pid_t>(starter))) return 1;
  ::execve(argv[2], argv + 3, environ);
  std::fprintf(stderr, "corv-tied-exec: cannot run %s: %s\n", argv[2], std::strerror(errno));
  return 127;
}
