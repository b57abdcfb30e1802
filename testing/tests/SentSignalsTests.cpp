#include "testing/SentSignals.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "testing/TiedChild.h"

namespace {

using corv::testing::SentSignals;

// A child that waits for a signal, or ends by the abort it makes itself; it writes no core.
pid_t startChild(bool aborts) {
  const pid_t pid = corv::testing::forkTied();
  if (pid == 0) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(SIGABRT, SIG_DFL);
    if (aborts) ::raise(SIGABRT);
    for (;;) ::pause();
  }
  return pid;
}

// Until the child has ended, left unreaped.
void untilEnded(pid_t pid) {
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
}

int reap(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// A child that ended by a signal nobody sent it fails the test, naming it and showing its
// log, whether the rig reaps it itself or kills it as it goes.
TEST(SentSignals, AChildEndedByASignalItWasNotSentFailsTheTest) {
  const struct {
    const char* name;
    std::function<void(const SentSignals&, pid_t)> find;
  } findings[] = {
      {"reaped by the rig", [](const SentSignals& signals, pid_t pid) { signals.expectNoOther(pid, reap(pid)); }},
      {"killed as the rig goes",
       [](const SentSignals& signals, pid_t pid) {
         untilEnded(pid);
         signals.killAndCheck(pid);
       }},
  };
  for (const auto& finding : findings) {
    SCOPED_TRACE(finding.name);
    const SentSignals signals("the crashing child", [] { return std::string("its last words"); });
    const pid_t pid = startChild(true);
    ASSERT_GT(pid, 0);
    EXPECT_NONFATAL_FAILURE(finding.find(signals, pid), "the crashing child (process");
    EXPECT_NONFATAL_FAILURE(
        {
          const pid_t again = startChild(true);
          finding.find(signals, again);
        },
        "which the test did not send; the end of its log:\nits last words");
  }
}

// Ends that are no crash: by a signal sent through the rig, by the rig's own kill as it
// goes, and a plain exit.
TEST(SentSignals, AChildEndedBySignalsItWasSentOrByItsOwnExitPasses) {
  SentSignals signals("the child", {});
  const pid_t sent = startChild(false);
  ASSERT_GT(sent, 0);
  signals.send(sent, SIGABRT);
  const int status = reap(sent);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
  signals.expectNoOther(sent, status);

  signals.killAndCheck(startChild(false));

  const pid_t exits = corv::testing::forkTied();
  if (exits == 0) ::_exit(3);
  ASSERT_GT(exits, 0);
  signals.expectNoOther(exits, reap(exits));
}

}  // namespace
