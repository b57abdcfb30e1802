#pragma once
// The running agent with a simulated mouse, for tests through the process: corv-sim-receiver
// serves a mouse in slot 0 from its own process, driven through its standard input (presses,
// link changes, queries of what the host wrote); CorvMgrDaemon runs on private buses with its
// own HOME and python3-dbusmock's logind, and its synthetic input lands in the JSON log
// chosen by CORV_INJECT_LOG.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sdbus-c++/sdbus-c++.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Common/tests/TempDir.h"
#include "Platform/plist/File.h"
#include "Mac/Daemon/app/tests/AgentProcess.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace agent::testing {

using namespace std::chrono_literals;

// The mouse the simulator pairs in slot 0: its model id (transport and product).
constexpr std::uint32_t kMouseModelId = 0x24082;

// Back's preferences that make it type Ctrl+Shift+T: a recorded keystroke, usage 23 with
// the left Control and Shift.
inline plist::Dictionary backTypesCtrlShiftT() {
  return plist::Dictionary{
      {"currentAssignment", 73},
      {"name", "Back"},
      {"assignmentData", plist::Dictionary{{"0x49", plist::Dictionary{{"keystroke", 23},
                                                                       {"modifiers", plist::Value::array({224, 225})},
                                                                       {"name", "keystroke"}}}}}};
}

// Back's preferences that make it type `emoji` by pasting.
inline plist::Dictionary backTypesEmoji(const std::string& emoji) {
  return plist::Dictionary{
      {"currentAssignment", 627},
      {"name", "Back"},
      {"assignmentData",
       plist::Dictionary{{"0x273", plist::Value::dict({{"name", "emojidata"},
                                                        {"emojidata", emoji},
                                                        {"emojidataname", "grinning face"}})}}}};
}

// Stores the mouse's settings in `home` (of the model `modelId`): these controls' preferences.
inline bool storeMouseControls(const std::filesystem::path& home, plist::Dictionary controls,
                               std::uint32_t modelId = kMouseModelId) {
  char file[64];
  std::snprintf(file, sizeof file, ".config/corvane/com.corvane.manager.setting.%08x.plist", modelId);
  return plist::writePropertyListFile(home / file, plist::Dictionary{{"controlIDPreferences", std::move(controls)}})
      .ok();
}

// corv-sim-receiver with a mouse in slot 0, driven through its standard input; its
// standard output carries the answers to queries.
class ControlledReceiver {
 public:
  // The simulator's default devices: the mouse in slot 0.
  static std::vector<std::string> mouseInSlot0() { return {"--device", "0:0x4082:Sim Mouse"}; }
  // Served through the device folder; `arguments`: the receiver's name and devices
  // (corv-sim-receiver's options).
  explicit ControlledReceiver(const std::filesystem::path& folder,
                              const std::vector<std::string>& arguments = mouseInSlot0())
      : ControlledReceiver(std::vector<std::string>{"--dir", folder.string()}, arguments) {}
  // Served as `served` says (--uhid: a kernel HID device), with these devices.
  explicit ControlledReceiver(const std::vector<std::string>& served,
                              const std::vector<std::string>& arguments = mouseInSlot0()) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> args{CORV_SIM_RECEIVER};
    args.insert(args.end(), served.begin(), served.end());
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    corv::testing::spawnTied(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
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
  // Signals the simulator (SIGTERM: it removes its files, the receiver goes away).
  void signal(int number) {
    if (pid_ > 0) ::kill(pid_, number);
  }

  bool command(const std::string& line) {
    const std::string text = line + "\n";
    return ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  // The control's reporting byte as the host last set it (of the device in `slot`); -1
  // without an answer.
  int reporting(unsigned control, unsigned slot = 0) {
    const std::string answer = ask("reporting", control, slot);
    return answer.size() >= 2 ? static_cast<int>(std::stoul(answer.substr(answer.size() - 2), nullptr, 16)) : -1;
  }
  // The control the host remapped the control to (0: not remapped); -1 without an answer.
  int remap(unsigned control) {
    const std::string answer = ask("remap", control);
    const auto space = answer.rfind(' ');
    return space == std::string::npos ? -1 : static_cast<int>(std::stoul(answer.substr(space + 1), nullptr, 16));
  }
  // How many reporting writes (0x1B04 SetCtrlIdReporting) reached the device for the
  // control; -1 without an answer.
  int writes(unsigned control, unsigned slot = 0) {
    const std::string answer = ask("writes", control, slot);
    const auto space = answer.rfind(' ');
    return space == std::string::npos ? -1 : std::stoi(answer.substr(space + 1));
  }
  // How many Busy answers the mouse still has to give (after "busy 0 N"); -1 without an
  // answer.
  int busyLeft() { return numberAnswered("busyleft"); }
  // The mode of the Pivex wheel of the mouse (with --pivex: 1 free spin, 2 ratchet), and how
  // many of its requests it holds back (after "pivex 0 1"); -1 without an answer.
  int wheelMode() { return numberAnswered("wheelmode"); }
  int pivexHeld() { return numberAnswered("pivexheld"); }
  // The host slot the mouse is on (with --hosts); -1 without an answer.
  int currentHost() { return numberAnswered("currenthost"); }
  // How many reads of its activity counters the receiver still refuses (after
  // "refuseactivity 0 N"); -1 without an answer.
  int activityRefusalsLeft() { return numberAnswered("activityleft"); }
  // How many requests to report its devices (the enumeration's and the host's asks for the
  // links) the receiver received; -1 without an answer.
  int linkAsks() { return numberAnswered("linkasks"); }
  // Asks until the host has set these reporting bits of the control (bounded by the guard).
  bool waitUntilReporting(unsigned control, int bits, unsigned slot = 0) {
    return waitUntil([&] {
      const int value = reporting(control, slot);
      return value >= 0 && (value & bits) == bits;
    });
  }
  // Asks until the host has diverted the control (of the device in `slot`).
  bool waitUntilDiverted(unsigned control, unsigned slot = 0) { return waitUntilReporting(control, 0x01, slot); }
  // Asks until the host has given the control back to the device (bounded by the guard).
  bool waitUntilNotDiverted(unsigned control) {
    return waitUntil([&] {
      const int value = reporting(control);
      return value >= 0 && (value & 0x01) == 0;
    });
  }
  // Turns the high-resolution wheel of the device in slot 0 by `counts` (a turn of 0 moves
  // nothing); true when the turn reached the host, which had diverted the wheel.
  bool turnWheel(int counts) {
    return command("wheel 0 " + std::to_string(counts)) && readLine() == "wheel 0 diverted";
  }
  // Asks until the host has diverted the high-resolution wheel (bounded by the guard).
  bool waitUntilWheelDiverted() {
    return waitUntil([&] { return turnWheel(0); });
  }
  // Turns the dial of the keyboard in slot 0 by `steps` slots; true when it has a dial.
  bool turnDial(int steps) { return command("dial 0 " + std::to_string(steps)) && readLine() == "dial 0 turned"; }
  // Turns the thumbwheel of the mouse in slot 0 by `counts` (a turn of 0 moves nothing);
  // true when the turn reached the host, which had diverted the thumbwheel.
  bool turnThumbwheel(int counts) {
    return command("thumbwheel 0 " + std::to_string(counts)) && readLine() == "thumbwheel 0 diverted";
  }
  // Asks until the host has diverted the thumbwheel (bounded by the guard).
  bool waitUntilThumbwheelDiverted() {
    return waitUntil([&] { return turnThumbwheel(0); });
  }
  // Asks until more than `before` writes reached the device for the control (bounded).
  bool waitForWritesAfter(unsigned control, int before) {
    return waitUntil([&] { return writes(control) > before; });
  }
  // The state of the device's LED `led` as the host last set it (1 off, 2 on); -1 without
  // an answer or without that LED.
  int ledState(unsigned led = 0) {
    const std::string answer = ask("led", led);
    const auto space = answer.rfind(' ');
    if (space == std::string::npos || answer.compare(space + 1, std::string::npos, "none") == 0) return -1;
    return static_cast<int>(std::stoul(answer.substr(space + 1), nullptr, 16));
  }
  // Asks until the device's first LED is in this state (bounded by the guard).
  bool waitUntilLed(int state) {
    return waitUntil([&] { return ledState() == state; });
  }

 private:
  template <class Condition>
  bool waitUntil(Condition condition) {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      if (condition()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // The number that ends the answer to the query about slot 0; -1 without an answer.
  int numberAnswered(const std::string& query) {
    if (!command(query + " 0")) return -1;
    const std::string answer = readLine();
    const auto space = answer.rfind(' ');
    return answer.rfind(query, 0) == 0 && space != std::string::npos ? std::stoi(answer.substr(space + 1)) : -1;
  }
  std::string ask(const char* query, unsigned control, unsigned slot = 0) {
    char line[32];
    std::snprintf(line, sizeof line, "%s %X %X", query, slot, control);
    if (!command(line)) return {};
    const std::string answer = readLine();
    return answer.rfind(query, 0) == 0 ? answer : std::string();
  }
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

inline std::vector<std::string> readLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits until the file has at least `count` lines (bounded), and returns them all.
inline std::vector<std::string> waitForLines(const std::filesystem::path& file, size_t count) {
  for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
    if (readLines(file).size() >= count) break;
    std::this_thread::sleep_for(20ms);
  }
  return readLines(file);
}

// One line of the injection log: a key event of the synthetic keyboard.
inline std::string keyLine(int seq, int frame, const char* code, int value) {
  return "{\"seq\":" + std::to_string(seq) + ",\"frame\":" + std::to_string(frame) +
         ",\"dev\":\"kbd\",\"type\":\"EV_KEY\",\"code\":\"" + code + "\",\"value\":" + std::to_string(value) + "}";
}

// Waits until the agent serves the mouse of unit `unitId` (its settings are stored) and its
// connection pass is over: the agent answers the bus while that pass runs, and a change sent
// during it is applied once it ends.
inline bool waitForServedMouse(const std::string& address, const AgentProcess& agent, std::uint32_t unitId) {
  for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
    try {
      ipc::DaemonAccessClient client(address);
      for (const auto& device : client.getDeviceInfoList())
        if (device.getInteger("unitId") == unitId && !client.getDeviceSettingsUnitId(kMouseModelId, unitId).empty())
          return agent.waitForLog("QBDravikDevice::onConnected ...End");
    } catch (const sdbus::Error&) {
      // not on the bus yet
    }
    std::this_thread::sleep_for(20ms);
  }
  ADD_FAILURE() << "the agent never served the mouse\n" << agent.log();
  return false;
}

// Private session and system buses, logind with the agent's session, and the environment
// the agent inherits: its synthetic input goes to the log, letters on the us layout, no
// display to ask for another.
class SimulatedMouseAgentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    try {
      buses = std::make_unique<AgentBuses>(sessionUsers, seatUser);
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    session = &buses->session;
    system = &buses->system;
    logind = &buses->logind;
    useInjectLog(home / "inject.jsonl");
    ::setenv("XKB_DEFAULT_LAYOUT", "us", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
  }
  void TearDown() override {
    ::unsetenv("CORV_INJECT_LOG");
    ::unsetenv("XKB_DEFAULT_LAYOUT");
  }

  // Whether `condition` comes to hold within the guard time (asked again every 20 ms).
  template <class Condition>
  static bool eventually(Condition condition) {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(20ms))
      if (condition()) return true;
    return condition();
  }
  // The injection log of the agents started from now on.
  void useInjectLog(const std::filesystem::path& file) {
    injectLog = file;
    ::setenv("CORV_INJECT_LOG", injectLog.c_str(), 1);
  }
  // A signal of logind's manager, as logind sends it.
  void emitFromLogind(const char* signal, bool value) {
    auto mock = sdbus::createProxy(logind->connection(), "org.freedesktop.login1", "/org/freedesktop/login1");
    std::vector<sdbus::Variant> args{sdbus::Variant(value)};
    mock->callMethod("EmitSignal")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments("org.freedesktop.login1.Manager", signal, "b", args);
  }

  corv::testing::TempDir home;
  std::filesystem::path injectLog;
  // Who may reach the session bus (set before SetUp).
  ipc::testing::PrivateBus::Users sessionUsers = ipc::testing::PrivateBus::Users::kOwnerOnly;
  // Whose session logind holds, the user the agent runs as (set before SetUp).
  uid_t seatUser = ::getuid();
  // The buses and logind's mock with the test user's session (its path in sessionPath).
  std::unique_ptr<AgentBuses> buses;
  ipc::testing::PrivateBus* session = nullptr;
  ipc::testing::PrivateBus* system = nullptr;
  ipc::testing::DbusMockTemplate* logind = nullptr;
};

}  // namespace agent::testing
