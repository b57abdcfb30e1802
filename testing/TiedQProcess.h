#pragma once
// A QProcess whose program ends with the test that started it (see TiedChild.h): call before
// start(), from the thread that outlives the program.

#include <unistd.h>

#include <QProcess>

#include "testing/TiedChild.h"

namespace corv::testing {

inline void tieToStarter(QProcess& process) {
  const pid_t starter = ::getpid();
  process.setChildProcessModifier([starter] {
    if (!tieToStarter(starter)) ::_exit(1);
  });
}

}  // namespace corv::testing
