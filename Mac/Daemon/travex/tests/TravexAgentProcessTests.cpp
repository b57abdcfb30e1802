// The agent's cross-computer control through its process and bus, as the settings window
// calls it: a mouse of a cross-computer model with three host slots on the simulated
// receiver gets its configuration stored and posted at its first arrival, and a command of
// the window is carried out and reset; the peer layer's threads run only where a mouse with
// the feature is here or this computer keeps a mouse's configuration.

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "Mac/Daemon/app/tests/CrossComputerMouseAgent.h"
#include "Platform/plist/File.h"
#include "Platform/secrets/FileSecretStore.h"
#include "Platform/secrets/tests/FakeSecretService.h"

namespace agent::testing {
namespace {

// The names of the process's threads, as the kernel keeps them (15 bytes).
std::set<std::string> threadNames(pid_t pid) {
  std::set<std::string> names;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(tasks + "/" + entry->d_name + "/comm");
    std::string name;
    if (std::getline(comm, name)) names.insert(name);
  }
  closedir(dir);
  return names;
}

// The threads of the peer layer's listening socket and discovery, and of the network watch.
const char* const kPeerLayerThreads[] = {"orsolo-discover", "travex-adapters"};

bool runsPeerLayer(pid_t pid) {
  const auto names = threadNames(pid);
  for (const char* name : kPeerLayerThreads)
    if (!names.count(name)) return false;
  return true;
}

bool runsAnyPeerLayerThread(pid_t pid) {
  const auto names = threadNames(pid);
  for (const char* name : {"orsolo-discover", "travex-adapters", "orsolo-io"})
    if (names.count(name)) return true;
  return false;
}

class TravexAgentProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(mouse.start(home, session->address(), system->address()));
  }

  CrossComputerMouseAgent mouse;
};

TEST_F(TravexAgentProcessTest, ConfigurationIsStoredAndACommandOfTheWindowIsResetOnceCarriedOut) {
  // A mouse met for the first time: its new settings get the device objects' defaults, so
  // its connection finds this computer's slot (0 on this receiver) and its setup stores the
  // configuration, this computer on slot 0.
  auto settings = mouse.settingsWhen([](const plist::Dictionary& s) {
    return s.getInteger("pairedHostIndex", -1) == 0 && CrossComputerMouseAgent::thisComputerTakesPart(s);
  });
  ASSERT_TRUE(settings) << mouse.log();
  EXPECT_FALSE(CrossComputerMouseAgent::ownEntry(*settings)->getString("host_id").empty());
  EXPECT_EQ(settings->getInteger("travexCommand", 99), 0);
  // ... and tells the window of it.
  auto posted = mouse.notes->waitFor([&](const ipc::Notification& n) {
    const plist::Dictionary* data = n.userInfo.getDict("data");
    return n.name == kNotificationDeviceNotification && n.userInfo.getInteger("notificationType") == 7 &&
           n.userInfo.getInteger("unitId") == mouse.unitId && data && data->getDict("travexSettings");
  });
  ASSERT_TRUE(posted) << mouse.log();

  // Start discovery, as the window asks: the window stores the command, the agent carries
  // it out in the setup that follows and sets it back to 0.
  mouse.store(plist::Dictionary{{"travexCommand", 1},
                                 {"travexCommandParameters", plist::Dictionary{{"travexCommandParameterForce", true}}}});
  auto reset = mouse.settingsWhen([](const plist::Dictionary& s) { return s.getInteger("travexCommand", -1) == 0; });
  ASSERT_TRUE(reset) << mouse.log();
}

TEST_F(TravexAgentProcessTest, TheMouseBringsThePeerLayerUp) {
  ASSERT_TRUE(mouse.settingsWhen([](const plist::Dictionary& s) { return CrossComputerMouseAgent::thisComputerTakesPart(s); }))
      << mouse.log();
  bool up = false;
  for (auto until = std::chrono::steady_clock::now() + kGuard; !up && std::chrono::steady_clock::now() < until;) {
    up = runsPeerLayer(mouse.agent->pid());
    if (!up) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(up) << mouse.log();
}

// A keyring that asks a question nobody answers (as "Choose password for new keyring" on a
// desktop with no keyring yet) or never answers at all, when the mouse first connects and
// its crypto identifier is to be kept: the identifier stays in the private file, the agent
// answers the window meanwhile, and SIGTERM ends it.
class TravexAgentHangingKeyringTest : public SimulatedMouseAgentTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (auto why = secrets::testing::FakeSecretService::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    keyring = std::make_unique<secrets::testing::FakeSecretService>(session->address(), GetParam());
    ASSERT_TRUE(keyring->waitUntilServing()) << "the test's Secret Service does not answer";
    ASSERT_NO_FATAL_FAILURE(mouse.start(home, session->address(), system->address()));
  }
  // The names the private file holds once one names the crypto identifier; the last read.
  std::vector<std::string> fileNamesOnceTheIdentifierIsThere() const {
    const auto file = home / ".local/share/corvane/TravexCredentials";
    std::vector<std::string> names;
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      names = secrets::FileSecretStore(file).Names();
      for (const auto& name : names)
        if (name.find("Cid") != std::string::npos) return names;
      std::this_thread::sleep_for(20ms);
    }
    return names;
  }

  std::unique_ptr<secrets::testing::FakeSecretService> keyring;
  CrossComputerMouseAgent mouse;
};

TEST_P(TravexAgentHangingKeyringTest, TheMouseIdentifierStaysInTheFileWhileTheAgentAnswersAndEndsOnSigterm) {
  ASSERT_TRUE(mouse.settingsWhen([](const plist::Dictionary& s) { return CrossComputerMouseAgent::thisComputerTakesPart(s); }))
      << mouse.log();
  const auto names = fileNamesOnceTheIdentifierIsThere();
  EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.find("Cid") != std::string::npos; }))
      << mouse.log();
  EXPECT_TRUE(keyring->held().empty());
  // The window still gets its answers.
  EXPECT_TRUE(mouse.settingsWhen([](const plist::Dictionary& s) { return s.getInteger("pairedHostIndex", -1) == 0; }))
      << mouse.log();
  mouse.agent->signal(SIGTERM);
  EXPECT_EQ(mouse.agent->wait(), 0) << mouse.log();
}

INSTANTIATE_TEST_SUITE_P(Keyrings, TravexAgentHangingKeyringTest, ::testing::Values("prompting", "silent"),
                         [](const auto& info) { return std::string(info.param); });

// The agent with no device at all: whether this computer keeps a mouse's configuration
// decides whether it listens for the mouse's other computers from the start.
class TravexAgentWithoutMouseTest : public SimulatedMouseAgentTest {};

TEST_F(TravexAgentWithoutMouseTest, ListensFromTheStartOnlyWhereAConfigurationIsKept) {
  struct Case {
    const char* name;
    // The device settings file written before the start; empty: none.
    plist::Dictionary settings;
    bool listens;
  };
  const plist::Dictionary configuration{{"version", "1.0"}, {"hostsinfos", plist::Array{}}};
  const Case cases[] = {
      {"no settings", {}, false},
      {"a mouse's settings without a configuration", plist::Dictionary{{"pairedHostIndex", 0}}, false},
      {"a mouse's configuration", plist::Dictionary{{"travexSettings", configuration}}, true},
      {"a unit's configuration",
       plist::Dictionary{{"unitIdSettings", plist::Dictionary{{"0xb028", plist::Dictionary{{"travexSettings", configuration}}}}}},
       true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    corv::testing::TempDir computer;
    std::filesystem::create_directories(computer / ".config/corvane");
    if (!test.settings.empty()) {
      char file[64];
      std::snprintf(file, sizeof file, ".config/corvane/com.corvane.manager.setting.%08x.plist", kCrossComputerModel);
      ASSERT_TRUE(plist::writePropertyListFile(computer / file, test.settings).ok());
    }
    NotificationLog notes(session->address());
    AgentProcess agent(computer, session->address(), system->address(), "agent.log");
    ASSERT_TRUE(notes.waitFor(kDarwinNotificationUpAndRunning)) << agent.log();
    // The layer comes up before the agent says it runs, or not at all without a mouse.
    if (test.listens)
      EXPECT_TRUE(runsPeerLayer(agent.pid())) << agent.log();
    else
      EXPECT_FALSE(runsAnyPeerLayerThread(agent.pid())) << agent.log();
    agent.signal(SIGTERM);
    EXPECT_EQ(agent.wait(), 0) << agent.log();
  }
}

// The agent ended uncleanly (SIGKILL) and started again, time after time, beside the mouse
// and a keyboard of this computer: each start meets both from their stored settings, the
// keyboard's connection possibly while the mouse's implementations are being made, and
// the agent dies of nothing but the test's SIGKILL.
class TravexAgentRestartTest : public SimulatedMouseAgentTest {
 protected:
  static std::vector<std::string> mouseAndKeyboard() {
    std::vector<std::string> arguments = crossComputerMouseInSlot0();
    arguments.insert(arguments.end(), {"--device", "1:0x408A:Sim Keys:keyboard", "--hosts", "1"});
    return arguments;
  }
  // How many devices' connections the agent's log has seen through.
  static int connectionsMet(const std::string& log) {
    int met = 0;
    for (auto at = log.find(kConnected); at != std::string::npos; at = log.find(kConnected, at + 1)) ++met;
    return met;
  }
  static constexpr const char* kConnected = "QBDravikDevice::onConnected ...End";

  CrossComputerMouseAgent mouse;
};

TEST_F(TravexAgentRestartTest, KilledAndStartedAgainBesideTheMouseAndAKeyboardItNeverCrashes) {
  constexpr int kRounds = 100;
  ASSERT_NO_FATAL_FAILURE(mouse.start(home, session->address(), system->address(), mouseAndKeyboard()));
  ASSERT_TRUE(mouse.settingsWhen([](const plist::Dictionary& s) {
    return CrossComputerMouseAgent::thisComputerTakesPart(s);
  })) << mouse.log();
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("start " + std::to_string(round + 1));
    if (round > 0) {
      ASSERT_NO_FATAL_FAILURE(mouse.startAgent());
    }
    const bool met = corv::testing::pollUntil(
        [&] { return !mouse.agent->running() || connectionsMet(mouse.agent->completeLines()) >= 2; },
        "the agent to meet the mouse and the keyboard", [&] { return corv::testing::tailOf(mouse.log()); });
    // A crash fails the test where the agent is found ended.
    ASSERT_TRUE(mouse.agent->running()) << corv::testing::tailOf(mouse.log());
    ASSERT_TRUE(met);
    mouse.stopAgent();
  }
}

}  // namespace
}  // namespace agent::testing
