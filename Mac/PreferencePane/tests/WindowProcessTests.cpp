// The settings window as a user starts it: CorvBrivel with the real libPrefsPane.so beside
// it, against CorvMgrDaemon as a process on private buses, offscreen. The window links up
// with the agent: it counts its load and resets the installation flags in the agent's
// global settings, one key at a time.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "Mac/Daemon/app/tests/AgentProcess.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

// Runs the agent on private buses, spawns the window binary with an environment pointing at the
// same buses and a temporary home, then polls the agent through a client of its own until the
// window's writes show up there. The window is observed only from outside: by the settings the
// agent returns and by the defaults file under that home.
extern char** environ;

namespace {

using namespace std::chrono_literals;

TEST(SettingsWindowProcess, LinksUpWithTheAgentAndWritesItsGlobalFlags) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  agent::testing::AgentBuses buses;
  corv::testing::TempDir home;
  // Listens before the agent starts, so the launch notification awaited below cannot be missed.
  agent::testing::NotificationLog notes(buses.session.address());
  agent::testing::AgentProcess agentProcess(home, buses.session.address(), buses.system.address(), "agent.log");
  ASSERT_TRUE(notes.waitFor(agent::kNotificationDaemonLaunched)) << agentProcess.log();
  ipc::DaemonAccessClient client(buses.session.address());
  // The key is absent before the window runs, so its later presence is not a leftover.
  EXPECT_EQ(client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF).get("tavrinInstallationShown"), nullptr);

  std::vector<std::string> env{"DBUS_SESSION_BUS_ADDRESS=" + buses.session.address(),
                               "DBUS_SYSTEM_BUS_ADDRESS=" + buses.system.address(), "HOME=" + home.path().string(),
                               "QT_QPA_PLATFORM=offscreen"};
  // The rest of the environment is inherited, minus entries that would duplicate or override the
  // private values above.
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    if (entry.rfind("DBUS_", 0) != 0 && entry.rfind("HOME=", 0) != 0 && entry.rfind("CORV_PREFPANE", 0) != 0 &&
        entry.rfind("QT_QPA", 0) != 0)
      env.push_back(entry);
  }
  // These pointers refer into the strings of `env`, which must not change until the spawn; the
  // list must end in a null.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string binary = CORV_BRIVEL_BINARY;
  char* argv[] = {binary.data(), nullptr};
  pid_t window = -1;
  ASSERT_EQ(corv::testing::spawnTied(&window, argv[0], nullptr, nullptr, argv, envp.data()), 0);

  bool written = false;
  // The keys arrive separately, so one alone does not end the wait.
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience(); !written && std::chrono::steady_clock::now() < until;) {
    const plist::Dictionary global = client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
    written = global.get("quilletInstallationShown") && global.get("tavrinInstallationShown");
    if (!written) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(written) << agentProcess.log();
  const plist::Dictionary global = client.getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
  // With true as the fallback, a missing key fails as well.
  EXPECT_FALSE(global.getBool("quilletInstallationShown", true));
  EXPECT_FALSE(global.getBool("tavrinInstallationShown", true));
  defaults::UserDefaults windowDefaults("com.corvane.brivel", home.path() / ".config/corvane");
  // The fallback -1 tells a counter never written from a stored 0.
  EXPECT_DOUBLE_EQ(windowDefaults.doubleForKey("uiRestartedCounter", -1), 0);

  ::kill(window, SIGTERM);
  int status = 0;
  ::waitpid(window, &status, 0);
  agentProcess.signal(SIGTERM);
  EXPECT_EQ(agentProcess.wait(), 0);
}

}  // namespace
