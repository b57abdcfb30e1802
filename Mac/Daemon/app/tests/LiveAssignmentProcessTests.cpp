// Assignments reaching the simulated mouse through the running agent: a change made over
// the bus while the agent runs is written to the device (the 0x1B04 reporting write on the
// simulator's wire) and the next press does the new task; after the mouse lost its link and
// its configuration, and after the host slept, the diversions are written again before the
// next press.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <functional>
#include <string>
#include <vector>

#include "Mac/Daemon/app/tests/LeavingCaller.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/plist/File.h"

namespace agent::testing {
namespace {

constexpr unsigned kBack = 0x53;
constexpr std::uint32_t kMouseUnitId = 0x5C408200;  // 0x5C, the product id, slot 0
constexpr int kKeystrokeTask = 73;


// The lines one press and release of Back give, the n-th time (counted from 0).
std::vector<std::string> ctrlShiftT(int n) {
  const int s = n * 6, f = n * 4;
  return {keyLine(s + 1, f + 1, "KEY_LEFTCTRL", 1), keyLine(s + 2, f + 1, "KEY_LEFTSHIFT", 1),
          keyLine(s + 3, f + 2, "KEY_T", 1),        keyLine(s + 4, f + 3, "KEY_T", 0),
          keyLine(s + 5, f + 4, "KEY_LEFTCTRL", 0), keyLine(s + 6, f + 4, "KEY_LEFTSHIFT", 0)};
}

// How the settings window hands the agent a device's changed settings.
struct SettingsCall {
  const char* name;
  std::function<void(const std::string& address, const plist::Dictionary& settings)> send;
};

void withReply(const std::string& address, const plist::Dictionary& settings) {
  ipc::DaemonAccessClient(address).setDeviceSettingsUnitIdSettings(kMouseModelId, kMouseUnitId, settings);
}

// Without waiting for the answer, from a caller that leaves the bus at once (a script's
// `busctl --expect-reply=no`).
void oneWay(const std::string& address, const plist::Dictionary& settings) {
  setDeviceSettingsAndLeave(address, kMouseModelId, kMouseUnitId, settings);
}

class LiveAssignmentProcessTest : public SimulatedMouseAgentTest {
 protected:
  // A receiver and (unless the test starts its own later) an agent with a fresh HOME.
  struct Run {
    std::unique_ptr<corv::testing::TempDir> home = std::make_unique<corv::testing::TempDir>();
    std::unique_ptr<ControlledReceiver> receiver;
    std::unique_ptr<AgentProcess> agent;
  };
  enum class Agent { kStarted, kLeftToTheTest };
  Run start(Agent agent = Agent::kStarted) {
    Run run;
    const auto folder = *run.home / "devices";
    std::filesystem::create_directories(folder);
    useInjectLog(*run.home / "inject.jsonl");
    run.receiver = std::make_unique<ControlledReceiver>(folder);
    EXPECT_TRUE(run.receiver->ready());
    if (agent == Agent::kLeftToTheTest) return run;
    run.agent = std::make_unique<AgentProcess>(*run.home, session->address(), system->address(), "agent.log",
                                               folder.string());
    return run;
  }

  // Waits until the agent serves the mouse and its connection pass is over.
  bool waitForMouse(const Run& run) { return waitForServedMouse(session->address(), *run.agent, kMouseUnitId); }

  // The stored settings of the mouse with Back typing Ctrl+Shift+T.
  plist::Dictionary changedSettings() {
    ipc::DaemonAccessClient client(session->address());
    plist::Dictionary settings = client.getDeviceSettingsUnitId(kMouseModelId, kMouseUnitId);
    plist::Dictionary controls;
    if (const plist::Value* stored = settings.get("controlIDPreferences"); stored && stored->asDict())
      controls = *stored->asDict();
    controls.set("0x53", backTypesCtrlShiftT());
    settings.set("controlIDPreferences", controls);
    return settings;
  }

  // Presses and releases Back `count` times, each time waiting for its keystroke; true
  // when every press typed Ctrl+Shift+T once (the first press being the `first`-th).
  ::testing::AssertionResult pressBack(Run& run, int count, int first = 0) {
    std::vector<std::string> expected = readLines(injectLog);
    for (int n = first; n < first + count; ++n) {
      run.receiver->command("press 0 53");
      run.receiver->command("release 0 53");
      for (const auto& line : ctrlShiftT(n)) expected.push_back(line);
      const auto seen = waitForLines(injectLog, expected.size());
      if (seen != expected)
        return ::testing::AssertionFailure() << "press " << n - first + 1 << " of " << count << " typed:\n"
                                             << ::testing::PrintToString(seen) << "\n" << run.agent->log();
    }
    return ::testing::AssertionSuccess();
  }
};

class LiveChangeTest : public LiveAssignmentProcessTest, public ::testing::WithParamInterface<SettingsCall> {};

// Twenty fresh agents: each time the change reaches the wire and the press types the keystroke.
TEST_P(LiveChangeTest, AChangedAssignmentIsWrittenToTheDeviceAndTheNextPressDoesTheTask) {
  constexpr int kRuns = 20;
  int reached = 0;
  for (int attempt = 0; attempt < kRuns; ++attempt) {
    SCOPED_TRACE(attempt);
    Run run = start();
    if (!waitForMouse(run)) continue;
    const int before = run.receiver->writes(kBack);
    ASSERT_GE(before, 0);
    GetParam().send(session->address(), changedSettings());
    if (!run.receiver->waitForWritesAfter(kBack, before) || !run.receiver->waitUntilDiverted(kBack)) {
      ADD_FAILURE() << "no reporting write for Back after the change\n" << run.agent->log();
      continue;
    }
    if (auto pressed = pressBack(run, 1); !pressed) {
      ADD_FAILURE() << pressed.message();
      continue;
    }
    ++reached;
  }
  EXPECT_EQ(reached, kRuns);
}

// The mouse with Back typing Ctrl+Shift+T from its stored settings, diverted by the agent.
class ReconnectionTest : public LiveAssignmentProcessTest {
 protected:
  void SetUp() override {
    LiveAssignmentProcessTest::SetUp();
    if (IsSkipped()) return;
    // The agent starts on the stored settings (startAgent): one started before them would
    // read the defaults, own the agent's bus name and leave the later one to exit at once.
    run = start(Agent::kLeftToTheTest);
    ASSERT_TRUE(storeMouseControls(run.home->path(), plist::Dictionary{{"0x53", backTypesCtrlShiftT()}}));
  }
  // Starts the agent on the stored settings and waits until Back works.
  void startAgent() {
    run.agent = std::make_unique<AgentProcess>(*run.home, session->address(), system->address(), "agent.log",
                                               (*run.home / "devices").string());
    ASSERT_TRUE(run.receiver->waitUntilDiverted(kBack)) << run.agent->log();
    ASSERT_TRUE(pressBack(run, 1));
  }
  // The mouse loses its link and, while away, its configuration (its controls are no
  // longer diverted); then it comes back.
  void powerCycleMouse() {
    ASSERT_TRUE(run.receiver->command("disconnect 0"));
    ASSERT_TRUE(run.receiver->command("forget 0"));
    ASSERT_EQ(run.receiver->reporting(kBack), 0);
    ASSERT_TRUE(run.receiver->command("connect 0"));
  }
  // Back is diverted again by a new write, and the next ten presses each type once.
  void expectTenPressesAfterReconnection(int writesBefore) {
    ASSERT_TRUE(run.receiver->waitForWritesAfter(kBack, writesBefore)) << run.agent->log();
    ASSERT_TRUE(run.receiver->waitUntilDiverted(kBack)) << run.agent->log();
    EXPECT_TRUE(pressBack(run, 10, 1));
  }

  Run run;
};

TEST_F(ReconnectionTest, AfterLinkLossWithLostSettingsTheDiversionIsWrittenAgainBeforeTheNextPress) {
  ASSERT_NO_FATAL_FAILURE(startAgent());
  const int writes = run.receiver->writes(kBack);
  ASSERT_NO_FATAL_FAILURE(powerCycleMouse());
  expectTenPressesAfterReconnection(writes);
}

TEST_F(ReconnectionTest, AfterTheHostSleptTheDiversionIsWrittenAgainBeforeTheNextPress) {
  ASSERT_NO_FATAL_FAILURE(startAgent());
  const int writes = run.receiver->writes(kBack);
  emitFromLogind("PrepareForSleep", true);
  ASSERT_TRUE(run.agent->waitForLog("Corv Brivel Daemon will sleep")) << run.agent->log();
  // While the host sleeps the receiver is not powered: the mouse is away and forgets.
  ASSERT_NO_FATAL_FAILURE(powerCycleMouse());
  emitFromLogind("PrepareForSleep", false);
  ASSERT_TRUE(run.agent->waitForLog("Corv Brivel Daemon did wake")) << run.agent->log();
  expectTenPressesAfterReconnection(writes);
}

// The bounds of the settings interface leave room for real use: the mouse's whole settings
// with thirty application profiles, each a copy of them, are taken and stored; the same
// write for a product id the agent does not know is refused and leaves no settings file.
TEST_F(LiveAssignmentProcessTest, AWholeRealSettingsDictionaryWithProfilesPassesTheBoundsAndUnknownProductsAreRefused) {
  Run run = start();
  ASSERT_TRUE(waitForMouse(run));
  plist::Dictionary settings = changedSettings();
  plist::Dictionary profiles;
  for (int i = 0; i < 30; ++i) profiles.set("/usr/share/applications/sample-" + std::to_string(i) + ".desktop", settings);
  settings.set("profiles", profiles);
  settings.set("boundsProbe", true);
  ipc::DaemonAccessClient client(session->address());
  EXPECT_NO_THROW(client.setDeviceSettingsUnitIdSettings(kMouseModelId, kMouseUnitId, settings));
  EXPECT_TRUE(client.getDeviceSettingsUnitId(kMouseModelId, kMouseUnitId).getBool("boundsProbe"));
  EXPECT_TRUE(run.receiver->waitUntilDiverted(kBack)) << run.agent->log();

  for (const std::uint32_t unknown : {0u, 1u, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(unknown);
    try {
      client.setDeviceSettingsUnitIdSettings(unknown, 0, plist::Dictionary{{"boundsProbe", true}});
      ADD_FAILURE() << "a write for an unknown product was taken";
    } catch (const sdbus::Error& e) {
      EXPECT_EQ(e.getName(), "org.freedesktop.DBus.Error.InvalidArgs");
    }
    char file[64];
    std::snprintf(file, sizeof file, ".config/corvane/com.corvane.manager.setting.%08x.plist", unknown);
    EXPECT_FALSE(std::filesystem::exists(*run.home / file));
  }
  EXPECT_TRUE(run.agent->waitForLog("refused setDeviceSettingsUnitIdSettings from :")) << run.agent->log();
}

INSTANTIATE_TEST_SUITE_P(SettingsCalls, LiveChangeTest, ::testing::Values(SettingsCall{"withReply", withReply}, SettingsCall{"oneWay", oneWay}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace agent::testing
