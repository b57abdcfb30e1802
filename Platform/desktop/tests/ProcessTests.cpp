// Start times of processes from a process table, and shell scripts run with their output.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "Platform/desktop/ProcessStartTime.h"
#include "Platform/desktop/ScriptOutput.h"
#include "Mac/Common/tests/TempDir.h"
#include "testing/ChildSignals.h"

namespace {

namespace fs = std::filesystem;

// Checks start times in three steps: from stat texts given as strings, from a made-up process
// table in a temporary folder, and from live processes. The script tests write small shell scripts
// into a folder of their own, run them and compare output and exit status. Every test that takes a
// folder here removes it in its last step.
fs::path freshFolder(const std::string& name) {
  const fs::path folder = ::corv::testing::makeTestFolder("corv-process-" + name);
  return folder;
}

TEST(ProcessStartTime, StartTicksAreTheTwentySecondField) {
  // The fields before the tail are the pid (1) and the name (2). S is field 3, the numbers 1 to 18
  // are fields 4 to 21, and so 98765 is field 22.
  const std::string tail = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 98765 19 20\n";
  // A name may itself hold spaces and parentheses, so the fields count from the last closing one:
  // in the second case the name is "a (b) c) d".
  const struct {
    const char* what;
    std::string line;
    std::optional<unsigned long long> ticks;
  } cases[] = {
      {"plain name", "4711 (editor)" + tail, 98765},
      {"name with spaces and parentheses", "4711 (a (b) c) d)" + tail, 98765},
      {"cut short", "4711 (editor) S 1 2 3", std::nullopt},
      {"no name", "4711 editor S 1 2", std::nullopt},
      {"not a number", "4711 (editor) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 x 19\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop::startTicksFromStatLine(c.line), c.ticks) << c.what;
  EXPECT_EQ(desktop::bootTimeFromStatText("cpu 1 2 3\nbtime 1700000000\nprocesses 9\n"), 1700000000);
  // The key has to begin its line; "btime" inside a longer word does not count.
  EXPECT_EQ(desktop::bootTimeFromStatText("cpu 1 2 3\nxbtime 5\n"), std::nullopt);
}

TEST(ProcessStartTime, BootTimePlusTicksOfAProcessTable) {
  const fs::path root = freshFolder("table");
  fs::create_directories(root / "4711");
  // Ticks per second differ between systems, so the table is written in this system's unit. At 100
  // per second the process has 3000 ticks, which is 30 seconds after the boot: 1700000000 + 30 =
  // 1700000030.
  const long perSecond = sysconf(_SC_CLK_TCK);
  std::ofstream(root / "stat") << "cpu 1 2\nbtime 1700000000\n";
  std::ofstream(root / "4711" / "stat") << "4711 (made up) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 "
                                        << 30 * perSecond << " 19\n";
  const auto start = desktop::processStartTime(4711, root);
  ASSERT_TRUE(start);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(start->time_since_epoch()).count(), 1700000030);
  // Neither 4712 nor 0 has a folder in the table, and the answer is empty instead of the bare boot
  // time.
  EXPECT_FALSE(desktop::processStartTime(4712, root));
  EXPECT_FALSE(desktop::processStartTime(0, root));
  fs::remove_all(root);
}

TEST(ProcessStartTime, ThisProcessStartedBeforeNowAndAfterTheBoot) {
  const auto start = desktop::processStartTime(getpid());
  ASSERT_TRUE(start);
  // The boot time is known in whole seconds only, so the sum may lie slightly ahead of the clock.
  EXPECT_LE(*start, std::chrono::system_clock::now() + std::chrono::seconds(1));
  const auto parent = desktop::processStartTime(getppid());
  ASSERT_TRUE(parent);
  EXPECT_LE(*parent, *start + std::chrono::milliseconds(20));  // one clock tick of rounding
}

TEST(ScriptOutput, TheScriptIsAnArgumentOfTheShellNeverACommandLine) {
  const fs::path folder = freshFolder("script");
  const fs::path script = folder / "a b; echo injected $(id).sh";
  // The script's own text has \$three, which its shell prints as $three without looking up a
  // variable.
  std::ofstream(script) << "printf '%s\\n' \"one 'two' \\$three\"\nprintf 'line\\n'\n";
  EXPECT_EQ(desktop::runShellScript(script), "one 'two' $three\nline\n");
  const fs::path quiet = folder / "quiet.sh";
  std::ofstream(quiet) << ": nothing to say\n";
  EXPECT_EQ(desktop::runShellScript(quiet), "");
  // A missing script: the shell starts and says so on its error output only.
  EXPECT_EQ(desktop::runShellScript(folder / "missing.sh"), "");
  fs::remove_all(folder);
}

// A script started while its caller holds the termination signals blocked and ignores
// SIGPIPE holds none of them blocked and ignores none (the shell hands the program it runs
// what it was started with; the probe tells).
TEST(ScriptOutput, TheScriptHoldsNoSignalOfItsCallerBlockedOrIgnored) {
  const fs::path folder = freshFolder("script-signals");
  const fs::path script = folder / "blocked.sh";
  // exec puts the probe in the shell's place, in the same process, so it reports the signal state
  // the shell was left with.
  std::ofstream(script) << "exec \"$1\"\n";
  std::optional<desktop::ScriptResult> result;
  {
    // The braces end the agent's signal state right after the run, before the checks; the result
    // is declared outside to survive them.
    corv::testing::AgentSignals agent;
    result = desktop::runShellScript(script, {CORV_SIGNAL_PROBE});
  }
  ASSERT_TRUE(result);
  EXPECT_EQ(result->output, corv::testing::kNoSignalHeld);
  fs::remove_all(folder);
}

TEST(ScriptOutput, ArgumentsArriveWholeAndTheExitStatusIsTold) {
  const fs::path folder = freshFolder("script-arguments");
  const fs::path script = folder / "args.sh";
  // The quoted "$@" keeps each argument one word, even the empty one, and the brackets make the
  // borders visible. $# is the number of arguments, so four of them give exit status 4.
  std::ofstream(script) << "for a in \"$@\"; do printf '[%s]' \"$a\"; done\nexit $#\n";
  const auto result = desktop::runShellScript(script, {"a b", "$(id); rm -rf x", "", "'quoted'"});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->output, "[a b][$(id); rm -rf x][]['quoted']");
  EXPECT_EQ(result->exitStatus, 4);
  const auto missing = desktop::runShellScript(folder / "missing.sh", {});
  // A result is there even without a script, because the shell itself did start; only its status
  // tells of the failure.
  ASSERT_TRUE(missing);
  EXPECT_NE(missing->exitStatus, 0);  // the shell cannot open it
  fs::remove_all(folder);
}

}  // namespace
