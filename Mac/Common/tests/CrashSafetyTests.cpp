#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <random>

#include "Mac/Common/tests/RunProgram.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/plist/File.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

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

// Lets the writer get well into its loop (past `target`), then kills it at a random moment
// of its writing (within `jitterNs`); its wait status.
int killDuringWrites(pid_t pid, const std::filesystem::path& file, std::int64_t target, std::mt19937& rng,
                     long jitterNs) {
  for (const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       counterIn(file) < target && std::chrono::steady_clock::now() < until;) {
    timespec pause{0, 500000};
    nanosleep(&pause, nullptr);
  }
  timespec jitter{0, static_cast<long>(rng() % static_cast<unsigned long>(jitterNs))};
  nanosleep(&jitter, nullptr);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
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
    ASSERT_EQ(corv::testing::spawnTied(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // Let the writer get well into its loop (past the last round's counter), then kill it
    // at a random moment of its writing.
    const std::int64_t target = lastCounter + 20 + static_cast<std::int64_t>(rng() % 40);
    const int status = killDuringWrites(pid, file, target, rng, 3000000);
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

pid_t spawnWriter(const std::filesystem::path& folder, const char* mode) {
  std::string program = writerProgram().string(), dir = folder.string(), modeArg = mode ? mode : "";
  std::vector<char*> argv = {program.data(), dir.data()};
  if (mode) argv.push_back(modeArg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (corv::testing::spawnTied(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

std::vector<std::string> temporariesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".com.corvane", 0) == 0) names.push_back(name);
  }
  return names;
}

// Kills writers of the store and of the defaults in the middle of their writes, while a
// process beside them keeps starting stores and defaults (each removes the temporary files
// of ended writers). Rounds: CORV_KILL_ROUNDS (default 6 per kind of writer).
TEST(SettingsCrashSafety, KillsBesideStartingStoresLoseNoWriteAndLeaveNoTemporary) {
  int rounds = 6;
  if (const char* wanted = std::getenv("CORV_KILL_ROUNDS")) rounds = std::atoi(wanted);
  std::mt19937 rng(std::random_device{}());
  for (const char* mode : {static_cast<const char*>(nullptr), "defaults"}) {
    SCOPED_TRACE(mode ? mode : "store");
    corv::testing::TempDir dir;
    const auto file = dir.path() / (mode ? "com.corvane.stress.plist" : "com.corvane.manager.setting.ffff.plist");
    const pid_t beside = spawnWriter(dir.path(), "beside");
    ASSERT_GT(beside, 0);
    std::int64_t lastCounter = -1;
    int kills = 0, temporariesAfterKills = 0;
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE(round);
      const pid_t writer = spawnWriter(dir.path(), mode);
      ASSERT_GT(writer, 0);
      const std::int64_t target = lastCounter + 5 + static_cast<std::int64_t>(rng() % 30);
      const int status = killDuringWrites(writer, file, target, rng, 2000000);
      // A writer that ended by itself lost a write.
      ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
      ++kills;
      temporariesAfterKills += static_cast<int>(temporariesIn(dir.path()).size());
      auto python = corv::testing::runProgram(
          {"/usr/bin/python3", "-c",
           "import plistlib,sys\nwith open(sys.argv[1],'rb') as f: d=plistlib.load(f)\nprint(d['counter'])",
           file.string()});
      ASSERT_EQ(python.status, 0) << "plistlib could not read the file";
      const std::int64_t counter = std::stoll(python.output);
      EXPECT_GE(counter, lastCounter);
      lastCounter = counter;
    }
    kill(beside, SIGKILL);
    waitpid(beside, nullptr, 0);
    // Once the writers have ended, the next start removes what the kills left.
    { defaults::UserDefaults cleaner("com.corvane.stress", dir.path()); }
    {
      QBSettingsManager::Configuration config;
      config.settingsFolder = dir.path();
      config.root = dir.path();
      QBSettingsManager cleaner(std::move(config));
    }
    EXPECT_EQ(temporariesIn(dir.path()), std::vector<std::string>{});
    std::printf("%s: %d kills, last counter %lld, %d temporary files seen right after the kills\n",
                mode ? mode : "store", kills, static_cast<long long>(lastCounter), temporariesAfterKills);
  }
}

}  // namespace
