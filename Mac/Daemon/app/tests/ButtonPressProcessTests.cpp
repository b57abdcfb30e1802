// A button press through the running agent: corv-sim-receiver serves a mouse from its own
// process, CorvMgrDaemon (on private buses, with its own HOME) diverts the mouse's controls
// from the stored settings, the test presses and releases them through the simulator's
// standard input, and the agent's synthetic input lands in the JSON log chosen by
// CORV_INJECT_LOG. The lines are compared whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sdbus-c++/sdbus-c++.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/tests/AgentProcess.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/plist/File.h"

extern char** environ;

namespace agent::testing {
namespace {

using namespace std::chrono_literals;

// The mouse the simulator pairs in slot 0: its model id (transport and product) and the
// unit id it reports.
constexpr std::uint32_t kMouseModelId = 0x24082;

// corv-sim-receiver with a mouse in slot 0, driven through its standard input; its
// standard output carries the answers to reporting queries.
class ControlledReceiver {
 public:
  explicit ControlledReceiver(const std::filesystem::path& folder) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> args{CORV_SIM_RECEIVER, "--dir", folder.string(), "--device", "0:0x4082:Sim Mouse"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    ready_ = readLine().rfind("ready ", 0) == 0;
  }
  ~ControlledReceiver() {
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }

  bool command(const std::string& line) {
    const std::string text = line + "\n";
    return ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  // Asks until the host has diverted the control (bounded by the guard).
  bool waitUntilDiverted(unsigned control) {
    char query[32];
    std::snprintf(query, sizeof query, "reporting 0 %X", control);
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      if (!command(query)) return false;
      const std::string answer = readLine();
      if (answer.size() >= 2 && std::stoul(answer.substr(answer.size() - 2), nullptr, 16) & 0x01) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

 private:
  // One line of the simulator's output; empty when none comes within the guard.
  std::string readLine() {
    std::string line;
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      pollfd p{output_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char c = 0;
      if (::read(output_, &c, 1) != 1) return {};
      if (c == '\n') return line;
      line.push_back(c);
    }
    return {};
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool ready_ = false;
};

std::vector<std::string> readLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits until the file has at least `count` lines (bounded), and returns them all.
std::vector<std::string> waitForLines(const std::filesystem::path& file, size_t count) {
  for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
    if (readLines(file).size() >= count) break;
    std::this_thread::sleep_for(20ms);
  }
  return readLines(file);
}

std::string keyLine(int seq, int frame, const char* code, int value) {
  return "{\"seq\":" + std::to_string(seq) + ",\"frame\":" + std::to_string(frame) +
         ",\"dev\":\"kbd\",\"type\":\"EV_KEY\",\"code\":\"" + code + "\",\"value\":" + std::to_string(value) + "}";
}

// The mouse's stored settings: Back (0x53) types Ctrl+Shift+T, a recorded keystroke
// (usage 23 with the left Control and Shift modifiers); Forward (0x56) copies.
void storeMouseSettings(const std::filesystem::path& home) {
  const plist::Dictionary back{
      {"currentAssignment", 73},
      {"name", "Back"},
      {"assignmentData", plist::Dictionary{{"0x49", plist::Dictionary{{"keystroke", 23},
                                                                       {"modifiers", plist::Value::array({224, 225})},
                                                                       {"name", "keystroke"}}}}}};
  const plist::Dictionary settings{
      {"controlIDPreferences",
       plist::Dictionary{{"0x53", back}, {"0x56", plist::Dictionary{{"currentAssignment", 801}, {"name", "Forward"}}}}}};
  char file[64];
  std::snprintf(file, sizeof file, ".config/corvane/com.corvane.manager.setting.%08x.plist", kMouseModelId);
  ASSERT_TRUE(plist::writePropertyListFile(home / file, settings));
}

class ButtonPressProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    session = std::make_unique<ipc::testing::PrivateBus>();
    system = std::make_unique<ipc::testing::PrivateBus>();
    logind = std::make_unique<ipc::testing::DbusMockTemplate>(system->address(), "logind");
    ASSERT_TRUE(logind->waitForName("org.freedesktop.login1"));
    auto manager = sdbus::createProxy(logind->connection(), "org.freedesktop.login1", "/org/freedesktop/login1");
    manager->callMethod("AddSession")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments("c1", "seat0", std::uint32_t(::getuid()), "tester", true)
        .storeResultsTo(sessionPath);
    // The agent inherits these: its synthetic input goes to the log, letters on the us
    // layout, no display to ask for another.
    ::setenv("CORV_INJECT_LOG", injectLog.c_str(), 1);
    ::setenv("XKB_DEFAULT_LAYOUT", "us", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
  }
  void TearDown() override {
    ::unsetenv("CORV_INJECT_LOG");
    ::unsetenv("XKB_DEFAULT_LAYOUT");
  }

  corv::testing::TempDir home;
  std::filesystem::path injectLog = home / "inject.jsonl";
  std::unique_ptr<ipc::testing::PrivateBus> session;
  std::unique_ptr<ipc::testing::PrivateBus> system;
  // The mouse's settings stored, the simulator serving it and the agent running, until
  // the agent has diverted Back and Forward.
  void startAgentWithTheMouse() {
    storeMouseSettings(home.path());
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiverProcess = std::make_unique<ControlledReceiver>(folder);
    ASSERT_TRUE(receiverProcess->ready());
    agentProcess = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log",
                                                  folder.string());
    ASSERT_TRUE(receiverProcess->waitUntilDiverted(0x53)) << agentProcess->log();
    ASSERT_TRUE(receiverProcess->waitUntilDiverted(0x56)) << agentProcess->log();
  }

  std::unique_ptr<ipc::testing::DbusMockTemplate> logind;
  std::string sessionPath;
  std::unique_ptr<ControlledReceiver> receiverProcess;
  std::unique_ptr<AgentProcess> agentProcess;
};

TEST_F(ButtonPressProcessTest, PressesOfTheSimulatedMouseTypeTheirAssignedChordsOnce) {
  ASSERT_NO_FATAL_FAILURE(startAgentWithTheMouse());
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

// Back held down while the session locks: the chord's keys go up at the lock, not after
// it (they would repeat into the lock screen), and the later release adds nothing.
TEST_F(ButtonPressProcessTest, ALockedSessionLetsGoOfTheHeldChord) {
  ASSERT_NO_FATAL_FAILURE(startAgentWithTheMouse());
  ControlledReceiver& receiver = *receiverProcess;
  AgentProcess& agent = *agentProcess;

  ASSERT_TRUE(receiver.command("press 0 53"));
  const std::vector<std::string> held{keyLine(1, 1, "KEY_LEFTCTRL", 1), keyLine(2, 1, "KEY_LEFTSHIFT", 1),
                                      keyLine(3, 2, "KEY_T", 1)};
  ASSERT_EQ(waitForLines(injectLog, held.size()), held) << agent.log();

  auto lockedSession = sdbus::createProxy(logind->connection(), "org.freedesktop.login1", sessionPath);
  lockedSession->callMethod("Lock").onInterface("org.freedesktop.login1.Session");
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

}  // namespace
}  // namespace agent::testing
