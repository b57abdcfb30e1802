// A button press through the running agent: corv-sim-receiver serves a mouse from its own
// process, CorvMgrDaemon (on private buses, with its own HOME) diverts the mouse's controls
// from the stored settings, the test presses and releases them through the simulator's
// standard input, and the agent's synthetic input lands in the JSON log chosen by
// CORV_INJECT_LOG. The lines are compared whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/plist/File.h"
#include "Simulator/PairedDeviceModel.h"

namespace agent::testing {
namespace {


// The mouse's stored settings: Back (0x53) types Ctrl+Shift+T, a recorded keystroke
// (usage 23 with the left Control and Shift modifiers); Forward (0x56) copies.
void storeBackAndForward(const std::filesystem::path& home) {
  ASSERT_TRUE(storeMouseControls(
      home, plist::Dictionary{{"0x53", backTypesCtrlShiftT()},
                              {"0x56", plist::Dictionary{{"currentAssignment", 801}, {"name", "Forward"}}}}));
}

class ButtonPressProcessTest : public SimulatedMouseAgentTest {
 protected:
  // The mouse with Back and Forward assigned, served by the simulator, and the agent
  // running until it has diverted both.
  void startWithBackAndForward() {
    ASSERT_NO_FATAL_FAILURE(storeBackAndForward(home.path()));
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiverProcess = std::make_unique<ControlledReceiver>(folder);
    ASSERT_TRUE(receiverProcess->ready());
    agentProcess = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log",
                                                  folder.string());
    ASSERT_TRUE(receiverProcess->waitUntilDiverted(0x53)) << agentProcess->log();
    ASSERT_TRUE(receiverProcess->waitUntilDiverted(0x56)) << agentProcess->log();
  }

  std::unique_ptr<ControlledReceiver> receiverProcess;
  std::unique_ptr<AgentProcess> agentProcess;
};

TEST_F(ButtonPressProcessTest, PressesOfTheSimulatedMouseTypeTheirAssignedChordsOnce) {
  ASSERT_NO_FATAL_FAILURE(startWithBackAndForward());
  ControlledReceiver& receiver = *receiverProcess;
  AgentProcess& agent = *agentProcess;
  EXPECT_TRUE(readLines(injectLog).empty());

  // Back: the modifiers go down in one frame before the key and stay down until the
  // release, when they go up together in one frame.
  ASSERT_TRUE(receiver.command("press 0 53"));
  ASSERT_TRUE(receiver.command("release 0 53"));
  const std::vector<std::string> chord{
      keyLine(1, 1, "KEY_LEFTCTRL", 1), keyLine(2, 1, "KEY_LEFTSHIFT", 1), keyLine(3, 2, "KEY_T", 1),
      keyLine(4, 3, "KEY_T", 0),        keyLine(5, 4, "KEY_LEFTCTRL", 0), keyLine(6, 4, "KEY_LEFTSHIFT", 0),
  };
  EXPECT_EQ(waitForLines(injectLog, chord.size()), chord) << agent.log();

  // Forward: Ctrl+C, once.
  ASSERT_TRUE(receiver.command("press 0 56"));
  ASSERT_TRUE(receiver.command("release 0 56"));
  std::vector<std::string> both = chord;
  for (const auto& line : {keyLine(7, 5, "KEY_LEFTCTRL", 1), keyLine(8, 6, "KEY_C", 1), keyLine(9, 7, "KEY_C", 0),
                           keyLine(10, 8, "KEY_LEFTCTRL", 0)})
    both.push_back(line);
  EXPECT_EQ(waitForLines(injectLog, both.size()), both) << agent.log();

  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
  // Nothing was held, so stopping adds nothing.
  EXPECT_EQ(readLines(injectLog), both);
}


// What makes the agent let go of a chord held down: the session's lock, and the computer
// going to sleep; then what ends it (the unlock, the wake), which releases nothing.
class HeldChordTest;
struct HeldChordEnd {
  const char* name;
  std::function<void(HeldChordTest&)> start, finish;
  friend void PrintTo(const HeldChordEnd& end, std::ostream* out) { *out << end.name; }
};

class HeldChordTest : public ButtonPressProcessTest, public ::testing::WithParamInterface<HeldChordEnd> {
 public:
  void lockSession(bool locked) {
    auto lockedSession = sdbus::createProxy(logind->connection(), "org.freedesktop.login1", buses->sessionPath);
    lockedSession->callMethod(locked ? "Lock" : "Unlock").onInterface("org.freedesktop.login1.Session");
  }
  void sleepAndWake(bool sleeping) { emitFromLogind("PrepareForSleep", sleeping); }
};

// Back held down: the chord's keys go up at once, not after it (they would repeat into the
// lock screen, or stay down through the sleep), and the later release adds nothing.
TEST_P(HeldChordTest, TheHeldChordGoesUpAtOnceAndItsReleaseAddsNothing) {
  ASSERT_NO_FATAL_FAILURE(startWithBackAndForward());
  ControlledReceiver& receiver = *receiverProcess;
  AgentProcess& agent = *agentProcess;

  ASSERT_TRUE(receiver.command("press 0 53"));
  const std::vector<std::string> held{keyLine(1, 1, "KEY_LEFTCTRL", 1), keyLine(2, 1, "KEY_LEFTSHIFT", 1),
                                      keyLine(3, 2, "KEY_T", 1)};
  ASSERT_EQ(waitForLines(injectLog, held.size()), held) << agent.log();

  GetParam().start(*this);
  const std::vector<std::string> lines = waitForLines(injectLog, held.size() + 3);
  ASSERT_EQ(lines.size(), held.size() + 3) << agent.log();
  std::vector<std::string> released(lines.begin() + held.size(), lines.end());
  for (const char* key : {"KEY_T", "KEY_LEFTCTRL", "KEY_LEFTSHIFT"}) {
    SCOPED_TRACE(key);
    const std::string up = std::string("\"code\":\"") + key + "\",\"value\":0}";
    EXPECT_EQ(std::count_if(released.begin(), released.end(),
                            [&](const std::string& line) { return line.find(up) != std::string::npos; }),
              1);
  }
  GetParam().finish(*this);

  // The release of Back adds nothing: the next lines are Forward's Ctrl+C, which the
  // simulator sends after it.
  ASSERT_TRUE(receiver.command("release 0 53"));
  ASSERT_TRUE(receiver.command("press 0 56"));
  ASSERT_TRUE(receiver.command("release 0 56"));
  const std::vector<std::string> after = waitForLines(injectLog, lines.size() + 4);
  ASSERT_GE(after.size(), lines.size() + 4) << agent.log();
  EXPECT_NE(after[lines.size()].find("\"code\":\"KEY_LEFTCTRL\",\"value\":1}"), std::string::npos)
      << after[lines.size()];
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
  EXPECT_EQ(readLines(injectLog).size(), lines.size() + 4);
}

INSTANTIATE_TEST_SUITE_P(Ends, HeldChordTest,
                         ::testing::Values(HeldChordEnd{"SessionLocks", [](HeldChordTest& t) { t.lockSession(true); },
                                                        [](HeldChordTest& t) { t.lockSession(false); }},
                                           HeldChordEnd{"ComputerSleeps",
                                                        [](HeldChordTest& t) { t.sleepAndWake(true); },
                                                        [](HeldChordTest& t) { t.sleepAndWake(false); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three mice of one model on the receiver (slots 0 to 2), so with the same settings: Back types
// Ctrl+Shift+T and holds Ctrl+Shift while pressed, Forward holds the left Control as a key
// of its own while pressed, the middle button mutes (the mute key, pressed and released). A
// chord held through slot 0's mouse (or through both of slots 0 and 1) while slot 1's
// disconnects; then slot 0's disconnects, or goes with its receiver. Slot 2's mutes in
// between, a mark in the log.
struct HeldThroughMice {
  const char* name;
  const char* control;            // the control pressed and held
  bool bothHold;                  // held through both mice, or through slot 0 only
  std::vector<const char*> held;  // the keys it holds down
  bool holderRemoved = false;     // slot 0's mouse leaves with its receiver, not by a link drop
  friend void PrintTo(const HeldThroughMice& c, std::ostream* out) { *out << c.name; }
};

class ChordHeldWhileAnotherDeviceLeavesTest : public SimulatedMouseAgentTest,
                                              public ::testing::WithParamInterface<HeldThroughMice> {
 protected:
  static constexpr std::uint16_t kProductId = 0x4082;

  void start() {
    plist::Dictionary holdControl{
        {"currentAssignment", 604},
        {"name", "Forward"},
        {"assignmentData",
         plist::Dictionary{
             {"0x25c", plist::Value::dict({{"name", "modifiers"}, {"modifiers", plist::Value::array({224})}})}}}};
    ASSERT_TRUE(storeMouseControls(
        home.path(), plist::Dictionary{{"0x53", backTypesCtrlShiftT()},
                                       {"0x56", std::move(holdControl)},
                                       {"0x52", plist::Dictionary{{"currentAssignment", 3}, {"name", "Middle"}}}}));
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiver = std::make_unique<ControlledReceiver>(
        folder, std::vector<std::string>{"--device", "0:0x4082:Sim Mouse", "--device", "1:0x4082:Other Mouse",
                                         "--device", "2:0x4082:Third Mouse"});
    ASSERT_TRUE(receiver->ready());
    agent = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log", folder.string());
    for (unsigned slot : {0u, 1u, 2u})
      for (unsigned control : {0x52u, 0x53u, 0x56u})
        ASSERT_TRUE(receiver->waitUntilDiverted(control, slot)) << slot << " " << control << agent->log();
  }
  // The line that says the agent took the slot's mouse as disconnected.
  static std::string disconnectedLine(unsigned slot) {
    char line[96];
    std::snprintf(line, sizeof line, "-- disconnected model Id: 0x%08x, unitId = 0x%08x", kMouseModelId,
                  sim::pairedDeviceUnitId(slot, kProductId));
    return line;
  }
  // The lines of the log from `from` on that let one of the keys go.
  static std::vector<std::string> releasesOf(const std::vector<std::string>& lines, std::size_t from,
                                             const std::vector<const char*>& keys) {
    std::vector<std::string> found;
    for (std::size_t i = from; i < lines.size(); ++i)
      for (const char* key : keys)
        if (lines[i].find(std::string("\"code\":\"") + key + "\",\"value\":0}") != std::string::npos)
          found.push_back(lines[i]);
    return found;
  }

  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;
};

TEST_P(ChordHeldWhileAnotherDeviceLeavesTest, StaysDownUntilItsLastHolderLeaves) {
  const HeldThroughMice& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start());
  const std::vector<std::string> holders =
      c.bothHold ? std::vector<std::string>{"0", "1"} : std::vector<std::string>{"0"};
  for (const std::string& slot : holders) ASSERT_TRUE(receiver->command("press " + slot + " " + c.control));
  // Every held key is down.
  ASSERT_TRUE(eventually([&] {
    const auto lines = readLines(injectLog);
    return std::all_of(c.held.begin(), c.held.end(), [&](const char* key) {
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(std::string("\"code\":\"") + key + "\",\"value\":1}") != std::string::npos;
      });
    });
  })) << agent->log();

  // Slot 1 leaves. Then slot 2's middle button mutes: its key comes after whatever the
  // leaving let go of.
  const std::size_t before = readLines(injectLog).size();
  ASSERT_TRUE(receiver->command("disconnect 1"));
  ASSERT_TRUE(agent->waitForLog(disconnectedLine(1))) << agent->log();
  ASSERT_TRUE(receiver->command("press 2 52"));
  ASSERT_TRUE(receiver->command("release 2 52"));
  ASSERT_TRUE(eventually([&] {
    const auto lines = readLines(injectLog);
    return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(), [](const std::string& line) {
      return line.find("\"code\":\"KEY_MUTE\",\"value\":0}") != std::string::npos;
    });
  })) << agent->log();
  ASSERT_EQ(releasesOf(readLines(injectLog), before, c.held), std::vector<std::string>{})
      << "the other mouse's leaving let go of what slot 0 holds";

  // The holder leaves: what it held goes up, once each.
  const std::size_t beforeHolder = readLines(injectLog).size();
  if (c.holderRemoved)
    receiver->signal(SIGTERM);  // the receiver goes, and its mice with it
  else
    ASSERT_TRUE(receiver->command("disconnect 0"));
  ASSERT_TRUE(eventually([&] {
    return releasesOf(readLines(injectLog), beforeHolder, c.held).size() >= c.held.size();
  })) << agent->log();
  agent->signal(SIGTERM);
  EXPECT_EQ(agent->wait(), 0) << agent->log();
  EXPECT_EQ(releasesOf(readLines(injectLog), beforeHolder, c.held).size(), c.held.size());
}

INSTANTIATE_TEST_SUITE_P(
    Chords, ChordHeldWhileAnotherDeviceLeavesTest,
    ::testing::Values(HeldThroughMice{"KeystrokeOnOne", "53", false, {"KEY_LEFTCTRL", "KEY_LEFTSHIFT"}},
                      HeldThroughMice{"KeystrokeOnBoth", "53", true, {"KEY_LEFTCTRL", "KEY_LEFTSHIFT"}},
                      HeldThroughMice{"ModifierKeyOnOne", "56", false, {"KEY_LEFTCTRL"}},
                      HeldThroughMice{"ModifierKeyOnBoth", "56", true, {"KEY_LEFTCTRL"}},
                      HeldThroughMice{"KeystrokeOnOneRemoved", "53", false, {"KEY_LEFTCTRL", "KEY_LEFTSHIFT"}, true},
                      HeldThroughMice{"ModifierKeyOnBothRemoved", "56", true, {"KEY_LEFTCTRL"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace agent::testing
