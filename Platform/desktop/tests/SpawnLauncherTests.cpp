// The launcher starts programs with their arguments exactly as given (no shell), and a
// unique command is not started again while it runs.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Platform/desktop/SpawnLauncher.h"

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

}  // namespace
}  // namespace desktop
