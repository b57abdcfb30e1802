// The feature implementations' services as this class answers them: the user counts as
// present without an X display, and will-sleep reaches each observer until its token is
// released; the shipped installer check names a running installer.

#include <gtest/gtest.h>

#include <thread>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/tests/TestFeatureServices.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/desktop/ScriptOutput.h"
#include "Mac/Common/tests/TempDir.h"
#include "generated/CorvTreePaths.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace {

TEST(FeatureServicesDefaults, UserCountsAsPresentWithoutADisplay) {
  ::setenv("DISPLAY", ":4711", 1);  // no server there
  const defaults::UserDefaults noKeys("com.corvane.tarsel", "");
  runloop::ManualRunLoop loop;
  QBFeatureServices services(loop, noKeys, agent_testing::noTranslations());
  EXPECT_EQ(services.secondsIdle(), 0);
  EXPECT_FALSE(services.postNotice(QBFeatureNotice{}));
}

// The texts are those of the lookup the services are made with; none is refused.
TEST(FeatureServicesDefaults, TextsAreThoseOfTheLookupTheServicesAreMadeWith) {
  const defaults::UserDefaults noKeys("com.corvane.tarsel", "");
  runloop::ManualRunLoop loop;
  const QBFeatureServices services(loop, noKeys, [](const std::string& key) { return "<" + key + ">"; });
  EXPECT_EQ(services.texts()("Platform_Linux"), "<Platform_Linux>");
  EXPECT_THROW(QBFeatureServices(loop, noKeys, nullptr), std::invalid_argument);
}

TEST(FeatureServicesDefaults, WillSleepReachesObserversUntilReleased) {
  const defaults::UserDefaults noKeys("com.corvane.tarsel", "");
  runloop::ManualRunLoop loop;
  QBFeatureServices services(loop, noKeys, agent_testing::noTranslations());
  int first = 0, second = 0;
  auto firstToken = services.observeWillSleep([&] { ++first; });
  auto secondToken = services.observeWillSleep([&] { ++second; });
  services.postWillSleep();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  firstToken.reset();
  services.postWillSleep();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

// Two agents in one process: the computer's sleep told to one agent's services reaches
// only the observers of those services.
TEST(FeatureServicesDefaults, WillSleepReachesOnlyTheObserversOfTheServicesTold) {
  const defaults::UserDefaults noKeys("com.corvane.tarsel", "");
  runloop::ManualRunLoop loop;
  QBFeatureServices told(loop, noKeys, agent_testing::noTranslations()),
      other(loop, noKeys, agent_testing::noTranslations());
  int toldSleeps = 0, otherSleeps = 0;
  auto toldToken = told.observeWillSleep([&] { ++toldSleeps; });
  auto otherToken = other.observeWillSleep([&] { ++otherSleeps; });
  told.postWillSleep();
  EXPECT_EQ(toldSleeps, 1);
  EXPECT_EQ(otherSleeps, 0);
}

// The installer runs under its program name; a copy of sleep stands in for it.
TEST(InstallerCheckScript, PrintsARunningInstallerAndNothingForItOnceItEnded) {
  namespace fs = std::filesystem;
  const fs::path script = fs::path(CORV_SOURCE_DIR) / "Mac/Daemon/Resources/Scripts/isInstallerRunning.sh";
  const fs::path folder = ::corv::testing::makeTestFolder("corv-installer-check");
  const fs::path installer = folder / "CorvBrivel Installer";
  fs::copy_file("/bin/sleep", installer, fs::copy_options::overwrite_existing);
  std::string program = installer.string(), seconds = "300";
  char* argv[] = {program.data(), seconds.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(corv::testing::spawnTied(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
  const std::string line = std::to_string(child) + "\n";
  // The check reads a process's first argument, which the kernel sets late in the exec:
  // /proc's exe already names the new program (and posix_spawn has returned) while the
  // argument area is still empty. Wait until the child's first argument is the installer.
  const fs::path cmdline = "/proc/" + std::to_string(child) + "/cmdline";
  const auto firstArgument = [&] {
    std::ifstream in(cmdline, std::ios::binary);
    std::string first;
    std::getline(in, first, '\0');
    return first;
  };
  const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
  while (firstArgument() != program && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the next look, not a wait for a time
  const bool started = firstArgument() == program;
  const auto running = desktop::runShellScript(script);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(started) << "the stand-in did not start its program";
  ASSERT_TRUE(running);
  EXPECT_NE(("\n" + *running).find("\n" + line), std::string::npos) << *running;
  const auto ended = desktop::runShellScript(script);
  ASSERT_TRUE(ended);
  EXPECT_EQ(("\n" + *ended).find("\n" + line), std::string::npos) << *ended;
  fs::remove_all(folder);
}

}  // namespace
