#include <gtest/gtest.h>

#include <fstream>

#include "Mac/Common/OtherAdditions/SystemQueries.h"
#include "Mac/Common/OtherAdditions/Task.h"
#include "Mac/Common/OtherAdditions/TaskLauncher.h"
#include "Mac/Common/tests/PollRunLoop.h"
#include "Mac/Common/tests/TempDir.h"
#include "testing/ChildSignals.h"

namespace {

using corv::testing::PollRunLoop;
using corv::testing::TempDir;

TEST(Processes, CommandDisplayText) {
  corv::Task task("/Applications/My Tool", {"a", "b c"});
  EXPECT_EQ(VoZAdditions::command(task), "/Applications/My\\ Tool a \"b c\"");
}

TEST(Processes, ArgumentsReachTheProgramUnchangedWithoutAShell) {
  corv::Task task("/bin/echo", {"$HOME", "a;b", "`x`"});
  task.setStandardOutputPipe(true);
  ASSERT_TRUE(task.launch());
  EXPECT_EQ(task.waitUntilExit(), 0);
  EXPECT_EQ(VoZAdditions::standardOutputAsString(task), std::optional<std::string>("$HOME a;b `x`\n"));
}

// The agent holds its termination signals blocked on every thread and ignores SIGPIPE; a
// program it starts (the updater among them) holds none of them blocked and ignores none.
TEST(Processes, TheProgramHoldsNoSignalOfItsParentBlockedOrIgnored) {
  corv::Task task(CORV_SIGNAL_PROBE, {});
  task.setStandardOutputPipe(true);
  bool launched;
  {
    corv::testing::AgentSignals agent;
    launched = task.launch();
  }
  ASSERT_TRUE(launched);
  EXPECT_EQ(task.waitUntilExit(), 0);
  EXPECT_EQ(VoZAdditions::standardOutputAsString(task), std::optional<std::string>(corv::testing::kNoSignalHeld));
}

TEST(Processes, LaunchFailureIsReported) {
  corv::Task task("/nonexistent/program", {});
  std::string error;
  EXPECT_FALSE(task.launch(&error));
  EXPECT_NE(error.find("/nonexistent/program"), std::string::npos);
  EXPECT_EQ(task.waitUntilExit(), -1);
}

TEST(Processes, UniqueLaunchStartsOnceUntilTheProgramEnds) {
  TempDir dir;
  auto counter = (dir / "count").string();
  PollRunLoop loop;
  corv::TaskLauncher launcher(loop);
  // Each start of the program appends one line to the counter file.
  const std::string script = "echo started >> " + counter + "; sleep 0.3";
  auto first = launcher.launchTaskArgumentsUnique("/bin/sh", {"-c", script}, true);
  auto second = launcher.launchTaskArgumentsUnique("/bin/sh", {"-c", script}, true);
  ASSERT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(launcher.inFlight().size(), 1u);
  ASSERT_TRUE(loop.runUntil([&] { return launcher.inFlight().empty(); }));
  auto third = launcher.launchTaskArgumentsUnique("/bin/sh", {"-c", script}, true);
  ASSERT_TRUE(third);
  ASSERT_TRUE(loop.runUntil([&] { return launcher.inFlight().empty(); }));

  auto a = launcher.launchTaskArgumentsUnique("/bin/true", {}, false);
  auto b = launcher.launchTaskArgumentsUnique("/bin/true", {}, false);
  EXPECT_TRUE(a && b);
  EXPECT_TRUE(launcher.inFlight().empty());
  ASSERT_TRUE(loop.runUntil([&] { return a->terminationStatus() && b->terminationStatus(); }));

  std::ifstream in(counter);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines, 2);
}

TEST(Processes, FailedUniqueLaunchDoesNotStayInFlight) {
  PollRunLoop loop;
  corv::TaskLauncher launcher(loop);
  EXPECT_FALSE(launcher.launchTaskArgumentsUnique("/nonexistent/x", {}, true));
  EXPECT_TRUE(launcher.inFlight().empty());
}

TEST(Processes, TerminationHandlerSeesExitStatus) {
  PollRunLoop loop;
  corv::Task task("/bin/sh", {"-c", "exit 3"});
  ASSERT_TRUE(task.launch());
  std::optional<int> seen;
  task.watchTermination(loop, [&](corv::Task& t) { seen = t.terminationStatus(); });
  ASSERT_TRUE(loop.runUntil([&] { return seen.has_value(); }));
  EXPECT_EQ(*seen, 3);
  EXPECT_FALSE(task.isRunning());
}

TEST(SystemQueriesTest, PortableFromBatteryOrChassis) {
  TempDir root;
  EXPECT_FALSE(corv::isMacPortable(root.path()));
  std::filesystem::create_directories(root / "sys/class/dmi/id");
  std::ofstream(root / "sys/class/dmi/id/chassis_type") << "3\n";
  EXPECT_FALSE(corv::isMacPortable(root.path()));
  std::ofstream(root / "sys/class/dmi/id/chassis_type") << "10\n";
  EXPECT_TRUE(corv::isMacPortable(root.path()));
  std::ofstream(root / "sys/class/dmi/id/chassis_type") << "3\n";
  std::filesystem::create_directories(root / "sys/class/power_supply/BAT0");
  std::ofstream(root / "sys/class/power_supply/BAT0/type") << "Battery\n";
  EXPECT_TRUE(corv::isMacPortable(root.path()));
}

}  // namespace
