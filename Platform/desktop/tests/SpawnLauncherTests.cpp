// The launcher starts programs with their arguments exactly as given (no shell), a unique
// command is not started again while it runs, and a program that failed is logged.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Platform/desktop/SpawnLauncher.h"
#include "Platform/log/tests/PlatformLogLines.h"
#include "testing/ChildSignals.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

class SpawnLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvane-launch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    launcher.waitForAll();
    fs::remove_all(folder);
  }
  fs::path folder;
  SpawnLauncher launcher;
};

TEST_F(SpawnLauncherTest, ArgumentsReachTheProgramUntouched) {
  const char* names[] = {"plain", "with space", "quote\"d", "dollar$HOME", "semi;colon", "back`tick`",
                         "star*", "$(touch pwned)"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(launcher.launch({"touch", (folder / name).string()}, false));
  }
  launcher.waitForAll();
  for (const char* name : names) EXPECT_TRUE(fs::exists(folder / name)) << name;
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), std::ssize(names));
}

// The agent holds its termination signals blocked and ignores SIGPIPE; a program it
// launches holds none of them blocked and ignores none.
TEST_F(SpawnLauncherTest, TheProgramHoldsNoSignalOfItsCallerBlockedOrIgnored) {
  {
    corv::testing::AgentSignals agent;
    ASSERT_TRUE(launcher.launch({CORV_SIGNAL_PROBE, (folder / "signals").string()}, false));
  }
  EXPECT_EQ(corv::testing::probeLines(folder / "signals"), corv::testing::kNoSignalHeld);
}

TEST_F(SpawnLauncherTest, AMissingProgramIsNotStarted) {
  EXPECT_FALSE(launcher.launch({(folder / "no-such-program").string()}, false));
  EXPECT_FALSE(launcher.launch({}, false));
  EXPECT_FALSE(launcher.launch({""}, false));
}

TEST_F(SpawnLauncherTest, AUniqueCommandRunsOnceAtATime) {
  // cat blocks opening the pipe until the test opens its writing end.
  const fs::path fifo = folder / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> command{"cat", fifo.string()};
  ASSERT_TRUE(launcher.launch(command, true));
  EXPECT_FALSE(launcher.launch(command, true));
  EXPECT_TRUE(launcher.launch({"true"}, true));  // another command is not held back

  const int writer = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  close(writer);
  launcher.waitForAll();
  EXPECT_TRUE(launcher.launch({"true"}, true));
}

// A launcher such as xdg-open says by its status that it could not open what it was given
// (4: "the action failed"): the log says so, with the program's name and not its arguments.
TEST_F(SpawnLauncherTest, AProgramThatFailedIsLogged) {
  const struct {
    const char* what;
    std::vector<std::string> argv;
    const char* logged;  // null: nothing
  } cases[] = {
      {"a status", {"sh", "-c", "exit 4", "corvane-secret-argument"}, "sh ended with status 4"},
      {"a signal", {"sh", "-c", "kill -TERM $$", "corvane-secret-argument"}, "sh ended by signal 15"},
      {"success", {"true", "corvane-secret-argument"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform_log::testing::PlatformLogLines log;
    ASSERT_TRUE(launcher.launch(c.argv, false));
    launcher.waitForAll();
    const std::vector<std::string> lines = log.lines();
    if (c.logged) {
      EXPECT_EQ(lines, std::vector<std::string>{c.logged});
    } else {
      EXPECT_TRUE(lines.empty()) << lines.front();
    }
  }
}

}  // namespace
}  // namespace desktop
