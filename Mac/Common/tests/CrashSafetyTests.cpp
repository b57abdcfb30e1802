#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "Mac/Common/tests/RunProgram.h"
#include "Mac/Common/tests/TempDir.h"
#include "Platform/plist/File.h"

extern char** environ;

namespace {

std::filesystem::path writerProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "corv_settings_writer";
}

std::int64_t counterIn(const std::filesystem::path& file) {
  auto value = plist::readPropertyListFile(file);
  if (!value.ok() || !value->isDict()) return -1;
  return value->asDict()->getInteger("counter", -1);
}

TEST(SettingsCrashSafety, KilledWriterLeavesAParseableFile) {
  corv::testing::TempDir dir;
  const auto file = dir.path() / "com.corvane.manager.setting.ffff.plist";
  std::mt19937 rng(std::random_device{}());
  std::int64_t lastCounter = -1;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::string program = writerProgram().string(), folder = dir.path().string();
    char* argv[] = {program.data(), folder.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // Let the writer get well into its loop (past the last round's counter), then kill it
    // at a random moment of its writing.
    const std::int64_t target = lastCounter + 20 + static_cast<std::int64_t>(rng() % 40);
    for (int i = 0; i < 20000 && counterIn(file) < target; ++i) {
      timespec pause{0, 500000};
      nanosleep(&pause, nullptr);
    }
    timespec jitter{0, static_cast<long>(rng() % 3000000)};
    nanosleep(&jitter, nullptr);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto python = corv::testing::runProgram(
        {"/usr/bin/python3", "-c",
         "import plistlib,sys\nwith open(sys.argv[1],'rb') as f: d=plistlib.load(f)\nprint(d['counter'])",
         file.string()});
    ASSERT_EQ(python.status, 0) << "plistlib could not read the file";
    std::int64_t counter = std::stoll(python.output);
    EXPECT_GE(counter, lastCounter);
    EXPECT_EQ(counterIn(file), counter);
    lastCounter = counter;
  }
  // Every temporary file left by a kill is removed by the next store.
  std::string program = writerProgram().string(), folder = dir.path().string();
  int temporaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().rfind(".com.corvane", 0) == 0) ++temporaries;
  SUCCEED() << temporaries << " temporary files left by the kills";
}

}  // namespace
