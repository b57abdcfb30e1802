#pragma once
// The signals a test sends a child it started, and the check of the child's end: a child
// found ended by a signal nobody sent it (a crash: a segfault, an abort's SIGABRT) fails
// the running test, naming the child and showing the end of its log. A rig that starts a
// program whose crash must not go unnoticed (the agent) sends its signals through this and
// hands it every status it reaps.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "testing/Patience.h"

namespace corv::testing {

class SentSignals {
 public:
  // `child` names the child in a failure ("the agent"); `log` gives its log, whose end the
  // failure shows.
  SentSignals(std::string child, std::function<std::string()> log) : child_(std::move(child)), log_(std::move(log)) {}

  // Sends the signal to the child; it may end by it. No process id (a child reaped
  // already) reaches nobody: kill() would take it for a whole group or every process.
  void send(pid_t pid, int number) {
    sent_.insert(number);
    if (pid > 0) ::kill(pid, number);
  }

  // A failure of the running test where `status` (as waitpid gives it) says the child
  // ended by a signal that was not sent through send().
  void expectNoOther(pid_t pid, int status) const {
    if (!WIFSIGNALED(status) || sent_.count(WTERMSIG(status))) return;
    ADD_FAILURE() << child_ << " (process " << pid << ") died by signal " << WTERMSIG(status) << " ("
                  << ::strsignal(WTERMSIG(status)) << "), which the test did not send; the end of its log:\n"
                  << tailOf(log_ ? log_() : std::string());
  }

  // Kills the child where it still runs and reaps it; a child that had ended by another
  // signal than this SIGKILL, and not one sent through send(), fails the test.
  void killAndCheck(pid_t pid) const {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (reaped != pid) return;
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) expectNoOther(pid, status);
  }

 private:
  std::string child_;
  std::function<std::string()> log_;
  std::set<int> sent_;
};

}  // namespace corv::testing
